#include "state/game_constants.h"

#include "platform/engine.h"

namespace quarry {

int GameConstants::CurrentLevel = 0;
int GameConstants::controls = 0;
int GameConstants::HoleCount = 0;
int GameConstants::BigStone = 0;
int GameConstants::RadCount = 0;
int GameConstants::StoneCount = 0;

const std::array<int, GameConstants::kLevelCount> GameConstants::Timer = {
    240, 180, 240, 180, 180, 180, 270, 90, 150, 180, 180, 180, 135, 210, 180};

const std::array<std::string, GameConstants::kLevelCount> GameConstants::MissionStatement = {
    "Pick The Worker And Drop To The Mining Site.",
    "Load The Machinery In The Truck Trailer.",
    "Take The Machinery Truck To The Mining Site.",
    "Drill The Cave And Get The Important Raw Coal For Dimond.",
    "Load Raw Coal Into The Four Dumper Truck.",
    "Take The Dumper Truck Out Of The Cave.",
    "Take The Dumper Truck To The Factory Area.",
    "Diamond Formation And Packing From Coal And Other Raw Material.",
    "Take The Diamond Boxes To City Market.",
    "Drive Back To The Mining Sites.",
    "There Are Some Large Stones On The Road. Cut Them Out With The Help Of Blade.",
    "Some Stones Are Still On The Road. Drill Them Out Into Small Pieces.",
    "Drive The Dumper Truck To The Blocked Area.",
    "Lift Small Stone Through Excavator Bucket And Drop Into Dumper Truck.",
    "All roads clear Go and Discover new Mines",
};

QUARRY_STATIC_RESET(GameConstants) {
  GameConstants::CurrentLevel = 0;
  GameConstants::controls = 0;
  GameConstants::HoleCount = 0;
  GameConstants::BigStone = 0;
  GameConstants::RadCount = 0;
  GameConstants::StoneCount = 0;
}

}  // namespace quarry
