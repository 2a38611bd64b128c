// SPDX-License-Identifier: MIT
#pragma once
// The consent panel as the ad networks see it (namespace adconsent): nothing may cover the
// panel, so while it asks the player every network holds its full-screen ads, and puts
// them up once the player has answered (or the panel has gone).

namespace quarry::adconsent {

/// The consent panel is on screen (true), or answered and gone (false).
void setPanelShown(bool shown) noexcept;

}  // namespace quarry::adconsent
