#pragma once

// The title song's call: a wave file played synchronously.

#include <chrono>
#include <cstddef>

#include "platform/core/types.h"

// Callers hand the name over in a buffer of this many characters; longer
// names are cut to it by PlaySoundSync itself.
inline constexpr std::size_t kSoundNameLimit = 100;

// Plays a wave file and returns only when it has ended. The calling thread
// does nothing else meanwhile: no events are processed, so no window repaints
// and no timer fires, and input given meanwhile is handled afterwards.
// fileName is a bare name, looked up in the current directory, then in the
// program's folder, then in ../share/byeolmuri beside it. A name with a path
// in it, or a file that is missing or not playable, returns at once in
// silence, and so does any file when there is no sound output (no sound
// server and no sound card). A sound output that hangs holds the caller no
// longer than a short start, the sound's length and a short margin. Never
// throws.
void PlaySoundSync(const String& fileName);

// Readies the media system on a thread of its own, so that the first sound
// starts as soon as later ones do: loads the plug-ins that playing fileName
// (looked up as above) needs and opens the sound output once. Returns at
// once; does nothing when a warm-up has already been started. The thread is
// never joined, so a hanging sound server cannot hold up the program's end.
void StartSoundWarmUp(const String& fileName);
// Waits up to bound for a started warm-up to end; true when none is running.
bool FinishSoundWarmUp(std::chrono::milliseconds bound);
