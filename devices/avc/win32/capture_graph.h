// The DirectShow capture path: a filter graph from the AV/C tape capture
// filter to our DumpSink, run until the host asks the stream to stop.
//
// Runs on the plug-in's stream thread, which has called CoInitialize.
#ifndef ZARVELON_DEVICES_AVC_WIN32_CAPTURE_GRAPH_H_
#define ZARVELON_DEVICES_AVC_WIN32_CAPTURE_GRAPH_H_

#include <dshow.h>

#include "zarvelon/records.h"

namespace zv::avc::ds {

inline constexpr char kTapeDeviceName[] = "Microsoft AV/C Tape Subunit Device";

// Walks the video input device category and binds the first device whose
// "FriendlyName" is exactly kTapeDeviceName; null when there is none. The
// caller owns the reference.
IBaseFilter* FindTapeCaptureFilter();

// Gives the capture filter to use (a counted reference), or null.
using CaptureFilterSource = IBaseFilter* (*)(void* user);

enum class GraphOutcome {
  kStopped,     // the graph ran until *stop was set
  kNoGraph,     // the filter graph manager could not be created
  kSinkFailed,  // SetFileName failed (debug line written)
  kNoDevice,    // no capture filter
};

// Builds the graph, runs it until *stop is non-zero (tested every 10 ms),
// then tears it down. The capture filter comes from source(user), so tests
// can put a source filter of their own in the deck's place.
GraphOutcome RunCaptureGraph(SourceContext* ctx, CaptureFilterSource source, void* user,
                             const volatile int* stop);

}  // namespace zv::avc::ds

#endif  // ZARVELON_DEVICES_AVC_WIN32_CAPTURE_GRAPH_H_
