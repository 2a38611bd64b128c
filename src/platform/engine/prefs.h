// SPDX-License-Identifier: MIT
#pragma once
// The persistent preference store: integers, floats and strings by key. Values reach
// storage at the end of the frame that changed them; the game never asks for a save.

#include <string>
#include <string_view>

namespace quarry::prefs {

int getInt(std::string_view key, int defaultValue = 0);
void setInt(std::string_view key, int value);
float getFloat(std::string_view key, float defaultValue = 0.0f);
void setFloat(std::string_view key, float value);
std::string getString(std::string_view key, std::string_view defaultValue = {});
void setString(std::string_view key, std::string_view value);
bool hasKey(std::string_view key);
void deleteKey(std::string_view key);
void deleteAll();

}  // namespace quarry::prefs
