/*
 * Builds a two-filter DirectShow graph, capture device into DumpSink, and keeps it running until
 * the caller's stop word becomes non-zero. RunCaptureGraph creates the graph and sink first, and
 * only then asks the source callback for a capture filter, which FindTapeCaptureFilter can supply
 * by searching the video input devices. Samples flow on the graph's side while the calling thread
 * just polls. Every exit after the graph exists passes through one cleanup block.
 */
#include "devices/avc/win32/capture_graph.h"

#include <cstring>

#include "base/shared_word.h"
#include "devices/avc/win32/dump_sink.h"
#include "platform/platform.h"

namespace zv::avc::ds {
namespace {

// Releases and clears a pointer, and does nothing for null, so cleanup can run over interfaces
// that were never obtained.
template <typename T>
void SafeRelease(T** p) {
  if (*p != nullptr) (*p)->Release();
  *p = nullptr;
}

// The first pin of the filter in that direction that is not connected.
IPin* FindUnconnectedPin(IBaseFilter* filter, PIN_DIRECTION wanted) {
  IEnumPins* pins = nullptr;
  if (filter == nullptr || FAILED(filter->EnumPins(&pins)) || pins == nullptr) return nullptr;
  IPin* found = nullptr;
  IPin* pin = nullptr;
  ULONG fetched = 0;
  // found is tested before Next, so no further pin is fetched, and no reference gained, once a
  // match is held.
  while (found == nullptr && pins->Next(1, &pin, &fetched) == S_OK && fetched == 1) {
    PIN_DIRECTION direction;
    if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == wanted) {
      IPin* peer = nullptr;
      if (pin->ConnectedTo(&peer) == S_OK) {
        // ConnectedTo hands back a counted peer; only the fact of the connection matters here, so
        // the reference is dropped at once.
        peer->Release();
      } else {
        // The reference from Next moves to found. Clearing pin keeps the SafeRelease below from
        // giving it back, and the caller must release the result.
        found = pin;
        pin = nullptr;
      }
    }
    SafeRelease(&pin);
  }
  pins->Release();
  return found;
}

}  // namespace

IBaseFilter* FindTapeCaptureFilter() {
  ICreateDevEnum* devices = nullptr;
  if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER,
                              IID_ICreateDevEnum, reinterpret_cast<void**>(&devices)))) {
    return nullptr;
  }
  IEnumMoniker* monikers = nullptr;
  // S_FALSE, with no enumerator, means an empty category.
  HRESULT hr = devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &monikers, 0);
  IBaseFilter* filter = nullptr;
  if (hr == S_OK && monikers != nullptr) {
    monikers->Reset();
    IMoniker* moniker = nullptr;
    ULONG fetched = 0;
    // The search ends at the first device that yields a filter; a matching name whose bind gives
    // none lets it go on to the next device.
    while (filter == nullptr && monikers->Next(1, &moniker, &fetched) == S_OK && fetched == 1) {
      IPropertyBag* bag = nullptr;
      // Zeroed anew for each device, so one whose name cannot be read never matches on the name of
      // the device before it. The conversion below is given one byte less than the buffer, so the
      // last byte stays zero and strcmp finds an end.
      char name[260] = {};
      if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag,
                                           reinterpret_cast<void**>(&bag)))) {
        VARIANT value;
        VariantInit(&value);
        // A property can hold other variant types; bstrVal is meaningful only for VT_BSTR.
        if (SUCCEEDED(bag->Read(L"FriendlyName", &value, nullptr)) && value.vt == VT_BSTR) {
          WideCharToMultiByte(CP_ACP, 0, value.bstrVal, -1, name, sizeof(name) - 1, nullptr,
                              nullptr);
        }
        VariantClear(&value);
        bag->Release();
      }
      if (std::strcmp(name, kTapeDeviceName) == 0) {
        moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter));
      }
      SafeRelease(&moniker);
    }
    monikers->Release();
  }
  devices->Release();
  return filter;
}

GraphOutcome RunCaptureGraph(SourceContext* ctx, CaptureFilterSource source, void* user,
                             const volatile int* stop) {
  IFilterGraph* graph = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr,
                              CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                              IID_IFilterGraph, reinterpret_cast<void**>(&graph)))) {
    zv::plat::DebugString("vavizare: no filter graph manager\n");
    return GraphOutcome::kNoGraph;
  }
  IGraphBuilder* builder = nullptr;
  IMediaSeeking* seeking = nullptr;
  IMediaControl* control = nullptr;
  IMediaFilter* media_filter = nullptr;
  IMediaEvent* events = nullptr;
  graph->QueryInterface(IID_IGraphBuilder, reinterpret_cast<void**>(&builder));
  graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking));
  graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
  graph->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&media_filter));
  graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));

  GraphOutcome outcome = GraphOutcome::kStopped;
  DumpSink* container = DumpSink::Create(ctx);
  IFileSinkFilter* sink = nullptr;
  IBaseFilter* capture = nullptr;
  IPin* out_pin = nullptr;
  IPin* in_pin = nullptr;
  // The sink failure outcome also covers a missing container, graph builder or media control. The
  // source is not asked for a device in these cases, so capture stays null.
  if (container == nullptr || builder == nullptr || control == nullptr ||
      FAILED(container->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(&sink))) ||
      FAILED(sink->SetFileName(L"test", nullptr))) {
    zv::plat::DebugString("vavizare: pSink->SetFileName() failed\n");
    outcome = GraphOutcome::kSinkFailed;
  } else if ((capture = source(user)) == nullptr) {
    outcome = GraphOutcome::kNoDevice;
  } else {
    IBaseFilter* dump = container->filter();
    // Both pin searches return counted pins, released in the cleanup below. They look for
    // unconnected pins, so they must come before Connect.
    out_pin = FindUnconnectedPin(capture, PINDIR_OUTPUT);
    builder->AddFilter(capture, L"TunerFilter");
    builder->AddFilter(dump, L"Dump");
    in_pin = FindUnconnectedPin(dump, PINDIR_INPUT);
    // A failed connection leaves a graph that delivers nothing; the host
    // sees no buffers and the user stops the stream.
    if (out_pin != nullptr && in_pin != nullptr) builder->Connect(out_pin, in_pin);
    capture->SetSyncSource(nullptr);
    dump->SetSyncSource(nullptr);
    control->Pause();
    control->Run();
    while (zv::LoadShared(stop) == 0) zv::plat::Sleep(10);
    builder->Abort();
    control->StopWhenReady();
  }
  // Reached by success and failure alike, with null for whatever was not obtained. The pin, the
  // file sink interface and the container all count on one DumpSink: Create leaves its count at 1,
  // the interface query makes it 2 and in_pin makes it 3, besides what the graph holds. The sink
  // is therefore destroyed only when the last of these holders lets go, which may be as late as
  // the release of the graph.
  SafeRelease(&in_pin);
  SafeRelease(&out_pin);
  SafeRelease(&capture);
  SafeRelease(&sink);
  SafeRelease(&container);
  SafeRelease(&events);
  SafeRelease(&media_filter);
  SafeRelease(&control);
  SafeRelease(&seeking);
  SafeRelease(&builder);
  SafeRelease(&graph);
  return outcome;
}

}  // namespace zv::avc::ds
