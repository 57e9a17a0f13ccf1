#pragma once

// What the sound call and the media engine share about the media system.
// Safe from any thread; a pipeline belongs to the thread that made it.

#include <gst/gst.h>

#include "platform/core/types.h"

// Initialises GStreamer on first use; the plugin registry cache stays on,
// which makes this take milliseconds instead of most of a second.
void InitGStreamer();

// A playbin for one file, its sound going to the sound server or card
// (through ALSA first) and, when neither can be opened, to a sink that
// discards it in real time. videoSink (a floating reference, or nullptr for
// none chosen) receives any picture. Returns a new, non-floating reference,
// or nullptr when the URI cannot be made; error then holds the reason.
GstElement* NewPlaybin(const String& path, GstElement* videoSink, String& error);

// True when the playbin's sound goes nowhere: neither the sound server nor a
// sound card could be opened when it was made.
bool SoundGoesNowhere(GstElement* playbin);

// Why the sound goes nowhere when that is not a missing sound server and
// card (the memory ran out, an output's plug-in could not be loaded), or
// "" otherwise.
String WhySoundGoesNowhere(GstElement* playbin);

// The text of an error message from a bus, or "" when msg is not an error.
String ErrorText(GstMessage* msg);

// Sets the state and waits for it to be reached, failed or for the timeout.
// On failure error holds the media system's text, or says that the timeout
// ran out. warning, when given, gets the last warning the media system
// posted meanwhile (a decoder that skipped what it could not read).
bool ChangeStateAndWait(GstElement* pipeline, GstState state, GstClockTime timeout, String& error,
                        String* warning = nullptr);

// The media system's MIDI parser loops for ever on some damaged files (a
// track length that runs past the end of the file wraps its offsets) and
// plays a file without a time division silently for ever; such a loop
// cannot be stopped once started. False, with the reason, for a Standard
// MIDI File of that kind; true for any other file.
bool MidiFileSound(const String& path, String& error);
