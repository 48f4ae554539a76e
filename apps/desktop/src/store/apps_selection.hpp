#pragma once

#include "engine/common/result.hpp"

namespace tarvex::app {

// The start's step: the apps group's selection from apps.json, its ids when
// it is valid, all six when it is missing or malformed. One that cannot be
// read leaves the selection unknown: what the user chose may well be in it.
void load_apps_selection();

// Before the selection is acted on or shown: an unknown one is read again
// from apps.json; one that still cannot be read answers that read's error.
Status settle_apps_selection();

}  // namespace tarvex::app
