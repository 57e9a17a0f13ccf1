#pragma once

// Where the videos of the media players made from now on go: Automatic,
// unless a test chooses Discard so that no window of the media system
// appears. The application's context holds it.

#include "platform/media/media_engine.h"

TVideoOutput PlayersVideoOutput();
void SetPlayersVideoOutput(TVideoOutput output);
