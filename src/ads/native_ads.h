#pragma once
// NativeAds: owns the native-ad plugin; three placements and their removal.
// (The advertising work fills in the rest of this class.)

#include "platform/engine.h"

namespace quarry {

class NativeAds : public Component {
  QUARRY_COMPONENT(NativeAds)
 public:
  /// The surviving NativeAds; empty until the first one starts.
  static Ref<NativeAds> instance;

  void ShowNativeMain();
  void ShowNativeLS();
  void ShowNativeGP();
  void removeNative();
  void initNativePlugin();
};

}  // namespace quarry
