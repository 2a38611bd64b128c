// SPDX-License-Identifier: MIT
#pragma once
// The engine as the game sees it: include this one header.

#include "platform/engine/animation.h"
#include "platform/engine/audio.h"
#include "platform/engine/describe.h"
#include "platform/engine/level_table.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/physics.h"
#include "platform/engine/prefs.h"
#include "platform/engine/records.h"
#include "platform/engine/ref.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/sequence.h"
#include "platform/engine/services.h"
#include "platform/engine/text.h"
#include "platform/engine/time.h"
#include "platform/engine/ui.h"
