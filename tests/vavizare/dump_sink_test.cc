// The DirectShow sink on its own (its interfaces and Receive), and in a
// real filter graph: the system's filter graph manager connects our test
// source filter to it and the host's ring receives the packets.
#include "devices/avc/win32/dump_sink.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "devices/avc/win32/capture_graph.h"
#include "platform/platform.h"
#include "tests/vavizare/host_ring.h"
#include "tests/vavizare/test_source_filter.h"

namespace zv::avc::ds {
namespace {

using zv::test::HostRing;
using zv::test::SourcePackets;
using zv::test::TransportPackets;

// COM is set up per thread, so this covers code run on the test's own thread; a test that starts
// another thread must initialize COM there too. CoInitialize also succeeds with S_FALSE if COM was
// already up, and either way TearDown balances it.
class ComTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override { CoUninitialize(); }
};

// A media sample over bytes of ours; GetPointer can be made to fail.
class FakeSample : public IMediaSample {
 public:
  // The claimed length is kept apart from the real bytes, so a test can present a sample that says
  // it has more data than it holds.
  FakeSample(std::vector<uint8_t> bytes, long actual, HRESULT pointer_result = S_OK)
      : bytes_(std::move(bytes)), actual_(actual), pointer_result_(pointer_result) {}

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    // No reference is counted here because the object lives on the stack and its counts are fixed
    // numbers.
    if (riid == IID_IUnknown || riid == IID_IMediaSample) {
      *out = static_cast<IMediaSample*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }  // lives on the test's stack
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP GetPointer(BYTE** data) override {
    *data = pointer_result_ == S_OK ? bytes_.data() : nullptr;
    return pointer_result_;
  }
  // Reports the bytes really held, whereas GetActualDataLength reports the claimed length; Receive
  // has to cope when the two disagree.
  STDMETHODIMP_(long) GetSize() override { return static_cast<long>(bytes_.size()); }
  STDMETHODIMP GetTime(REFERENCE_TIME*, REFERENCE_TIME*) override {
    return VFW_E_SAMPLE_TIME_NOT_SET;
  }
  STDMETHODIMP SetTime(REFERENCE_TIME*, REFERENCE_TIME*) override { return S_OK; }
  STDMETHODIMP IsSyncPoint() override { return S_OK; }
  STDMETHODIMP SetSyncPoint(BOOL) override { return S_OK; }
  STDMETHODIMP IsPreroll() override { return S_FALSE; }
  STDMETHODIMP SetPreroll(BOOL) override { return S_OK; }
  STDMETHODIMP_(long) GetActualDataLength() override { return actual_; }
  STDMETHODIMP SetActualDataLength(long length) override {
    actual_ = length;
    return S_OK;
  }
  STDMETHODIMP GetMediaType(AM_MEDIA_TYPE** type) override {
    *type = nullptr;
    return S_FALSE;
  }
  STDMETHODIMP SetMediaType(AM_MEDIA_TYPE*) override { return S_OK; }
  STDMETHODIMP IsDiscontinuity() override { return S_FALSE; }
  STDMETHODIMP SetDiscontinuity(BOOL) override { return S_OK; }
  STDMETHODIMP GetMediaTime(LONGLONG*, LONGLONG*) override { return VFW_E_MEDIA_TIME_NOT_SET; }
  STDMETHODIMP SetMediaTime(LONGLONG*, LONGLONG*) override { return S_OK; }

 private:
  std::vector<uint8_t> bytes_;
  long actual_;
  HRESULT pointer_result_;
};

// The container, its filter and its pin share one lifetime. Pointers from filter() and GetPin()
// are used here without a release, while those from QueryInterface are released, and the last line
// checks that the counts balance.
TEST_F(ComTest, ContainerFilterAndPinAnswerAsOneObject) {
  HostRing ring;
  DumpSink* sink = DumpSink::Create(ring.ctx.get());
  ASSERT_NE(sink, nullptr);
  IBaseFilter* filter = sink->filter();
  void* out = nullptr;
  // Each successful query adds a reference, which is given back at once through IUnknown. The
  // pointer comparison shows that the three interfaces lead to the filter itself and not to the
  // container.
  for (REFIID iid : {IID_IBaseFilter, IID_IMediaFilter, IID_IPersist}) {
    ASSERT_EQ(sink->QueryInterface(iid, &out), S_OK);
    EXPECT_EQ(out, static_cast<void*>(filter));
    static_cast<IUnknown*>(out)->Release();
  }
  // These two interfaces are refused with E_OUTOFMEMORY, unlike IMediaControl below, which gets
  // E_NOINTERFACE. The test fixes that difference, so keep the codes apart when changing the
  // query.
  for (REFIID iid : {IID_IMediaPosition, IID_IMediaSeeking}) {
    EXPECT_EQ(sink->QueryInterface(iid, &out), E_OUTOFMEMORY);
    EXPECT_EQ(filter->QueryInterface(iid, &out), E_OUTOFMEMORY);  // the filter asks its owner
  }
  EXPECT_EQ(sink->QueryInterface(IID_IMediaControl, &out), E_NOINTERFACE);
  IFileSinkFilter* file_sink = nullptr;
  ASSERT_EQ(filter->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(&file_sink)),
            S_OK);
  EXPECT_EQ(file_sink->SetFileName(L"test", nullptr), S_OK);
  // Starting from a non-null value proves that GetCurFile really writes null. The name given to
  // SetFileName just before is accepted but not reported back.
  LPOLESTR name = reinterpret_cast<LPOLESTR>(1);
  EXPECT_EQ(file_sink->GetCurFile(&name, nullptr), S_OK);
  EXPECT_EQ(name, nullptr);
  file_sink->Release();

  CLSID clsid{};
  EXPECT_EQ(filter->GetClassID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualCLSID(clsid, kDumpFilterClsid));
  EXPECT_EQ(sink->filter()->GetPinCount(), 1);
  EXPECT_EQ(sink->filter()->GetPin(1), nullptr);
  IPin* pin = sink->filter()->GetPin(0);
  ASSERT_NE(pin, nullptr);
  PIN_INFO info{};
  ASSERT_EQ(pin->QueryPinInfo(&info), S_OK);
  EXPECT_STREQ(info.achName, L"Input");
  EXPECT_EQ(info.dir, PINDIR_INPUT);
  EXPECT_EQ(info.pFilter, filter);
  // QueryPinInfo hands out a counted filter pointer, so it must be released or the final count
  // would not reach zero.
  info.pFilter->Release();
  FILTER_INFO filter_info{};
  ASSERT_EQ(filter->QueryFilterInfo(&filter_info), S_OK);
  EXPECT_STREQ(filter_info.achName, L"");  // no name until a graph gives one
  EXPECT_EQ(filter_info.pGraph, nullptr);

  // Every media type is accepted.
  AM_MEDIA_TYPE odd{};
  odd.majortype = MEDIATYPE_Video;
  EXPECT_EQ(pin->QueryAccept(&odd), S_OK);
  IMemInputPin* input = nullptr;
  ASSERT_EQ(pin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&input)), S_OK);
  EXPECT_EQ(input->ReceiveCanBlock(), S_OK);
  ALLOCATOR_PROPERTIES props{};
  EXPECT_EQ(input->GetAllocatorRequirements(&props), E_NOTIMPL);  // no requirements
  // The call succeeds but the start of 1000 is not taken over; segment_start still reads 0.
  EXPECT_EQ(pin->NewSegment(1000, 2000, 1.0), S_OK);
  EXPECT_EQ(sink->filter()->pin()->segment_start(), 0);
  input->Release();
  EXPECT_EQ(sink->Release(), 0u);  // no reference left behind
}

// A source packet is 192 bytes, a 4-byte header and a 188-byte transport packet, and the header is
// stripped on the way into the ring. 100 source packets thus fill 100 * 188 = 18800 bytes.
TEST_F(ComTest, ReceiveFillsTheNextDescriptor) {
  // One host buffer takes 174 transport packets, 32712 bytes, so 400 packets split into 174, 174
  // and 52. An empty sample still uses up one descriptor with a fill of 0. In the last case 1920
  // bytes are claimed but 434 exist, which gives two whole packets and drops the 50 bytes left
  // over.
  struct Case {
    const char* name;
    long length;  // actual data length
    long size;    // bytes the sample holds
    std::vector<int> fills;
  } cases[] = {
      {"100 source packets", 192 * 100, 192 * 100, {18800}},
      {"empty", 0, 192, {0}},
      {"partial trailing packet", 192 * 3 + 100, 192 * 3 + 100, {3 * 188}},
      {"bigger than a host buffer", 192 * 400, 192 * 400, {32712, 32712, 52 * 188}},
      {"length beyond the memory", 192 * 10, 192 * 2 + 50, {2 * 188}},
  };
  for (const Case& c : cases) {
    HostRing ring;
    DumpSink* sink = DumpSink::Create(ring.ctx.get());
    IMemInputPin* input = sink->filter()->pin();
    // One packet more than fits is generated, so the resize below cuts real data and does not pad
    // with zeros. For 676 bytes, four packets or 768 bytes are made and then shortened.
    uint32_t packets = static_cast<uint32_t>(c.size / 192 + 1);
    std::vector<uint8_t> bytes = SourcePackets(0, packets);
    bytes.resize(static_cast<size_t>(c.size));
    FakeSample sample(bytes, c.length);
    EXPECT_EQ(input->Receive(&sample), S_OK) << c.name;
    ASSERT_EQ(ring.BuffersReady(), static_cast<int>(c.fills.size())) << c.name;
    int total = 0;
    for (size_t i = 0; i < c.fills.size(); ++i) {
      EXPECT_EQ(ring.ctx->aBuffers[i].nFill, c.fills[i]) << c.name << " " << i;
      total += c.fills[i];
    }
    EXPECT_EQ(ring.BytesDelivered(), total) << c.name;
    EXPECT_EQ(ring.Joined(0, static_cast<int>(c.fills.size())),
              TransportPackets(0, static_cast<uint32_t>(total / 188)))
        << c.name;
    sink->Release();
  }
}

// Refused samples must leave the ring untouched, so the ready count is still 0 when the wrap part
// starts.
TEST_F(ComTest, ReceiveRefusesNullAndFailedSamplesAndWraps) {
  HostRing ring;
  DumpSink* sink = DumpSink::Create(ring.ctx.get());
  IMemInputPin* input = sink->filter()->pin();
  EXPECT_EQ(input->Receive(nullptr), E_POINTER);
  FakeSample broken(SourcePackets(0, 1), 192, E_FAIL);
  EXPECT_EQ(input->Receive(&broken), E_FAIL);
  EXPECT_EQ(ring.BuffersReady(), 0);
  // With 256 buffers in the ring, the last of 257 samples overwrites the first: packet 256 lands
  // in buffer 0, the write index moves on to 1, and buffer 255 still holds packet 255.
  for (uint32_t i = 0; i < 257; ++i) {
    FakeSample sample(SourcePackets(i, 1), 192);
    ASSERT_EQ(input->Receive(&sample), S_OK);
  }
  EXPECT_EQ(ring.BuffersReady(), 257);
  EXPECT_EQ(sink->write_index(), 1);
  EXPECT_EQ(ring.Joined(0, 1), TransportPackets(256, 1));
  EXPECT_EQ(ring.Joined(255, 1), TransportPackets(255, 1));
  // The end of the stream goes through the receive lock without a graph.
  EXPECT_EQ(sink->filter()->pin()->EndOfStream(), VFW_E_WRONG_STATE);  // stopped
  sink->Release();
}

// Carries the test's source through the untyped user pointer of RunCaptureGraph; a null source
// plays a machine without a device.
struct SourceChoice {
  zv::test::TestSourceFilter* source;
};

// The caller receives a reference of its own, which the graph gives back on teardown. Without the
// AddRef, the test's own reference would be used up.
IBaseFilter* OurSource(void* user) {
  auto* choice = static_cast<SourceChoice*>(user);
  if (choice->source == nullptr) return nullptr;
  IBaseFilter* filter = choice->source->filter();
  filter->AddRef();
  return filter;
}

// The first case sends 300 small samples, more than the ring's 256 buffers, to check wrapping. The
// second sends samples too big for one buffer, 5 samples of 3 buffers each.
TEST_F(ComTest, FilterGraphManagerConnectsOurSourceAndTheRingFills) {
  struct Case {
    int samples;
    int sample_packets;
  } cases[] = {{300, 10}, {5, 400}};
  for (const Case& c : cases) {
    HostRing ring;
    zv::test::TestSourceFilter* source =
        zv::test::TestSourceFilter::Create(c.samples, c.sample_packets);
    ASSERT_NE(source, nullptr);
    SourceChoice choice{source};
    // Division rounded up to whole buffers of 174 packets: 10 packets need (10 + 173) / 174 = 1,
    // and 400 need 573 / 174 = 3.
    const int per_sample = (c.sample_packets + 173) / 174;
    const int buffers = c.samples * per_sample;
    volatile int stop = 0;
    GraphOutcome outcome = GraphOutcome::kNoGraph;
    // The graph runs on its own thread because RunCaptureGraph does not return until stop is set.
    // That thread needs its own COM initialization, and outcome is read after the join.
    std::thread graph([&] {
      CoInitialize(nullptr);
      outcome = RunCaptureGraph(ring.ctx.get(), OurSource, &choice, &stop);
      CoUninitialize();
    });
    // No time limit: a graph that never delivers hangs here, the failure.
    while (ring.BuffersReady() < buffers || !source->finished()) zv::plat::Sleep(5);
    // The graph connected our pin straight to the sink's, no filter between.
    EXPECT_EQ(source->Peer(), L"Dump/Input");
    // The filter learns its name and graph when it is added to one. The graph pointer comes with a
    // reference, which has to go back before the teardown is checked.
    FILTER_INFO ours{};
    ASSERT_EQ(source->filter()->QueryFilterInfo(&ours), S_OK);
    EXPECT_STREQ(ours.achName, L"TunerFilter");
    ASSERT_NE(ours.pGraph, nullptr);
    ours.pGraph->Release();
    stop = 1;
    graph.join();
    EXPECT_EQ(outcome, GraphOutcome::kStopped);
    EXPECT_EQ(ring.BuffersReady(), buffers);
    const uint32_t packets = static_cast<uint32_t>(c.samples * c.sample_packets);
    std::vector<uint8_t> expected = TransportPackets(0, packets);
    // The ring holds the last 256 buffers; compare what is still there.
    int kept = std::min(buffers, ZV_BUFFER_COUNT);
    // With 300 buffers delivered, 256 are kept and the oldest one left is number 44. Reading
    // starts at that index and wraps past the end of the ring.
    int first = buffers - kept;
    std::vector<uint8_t> got = ring.Joined(first % ZV_BUFFER_COUNT, kept);
    // Counts the bytes already overwritten, buffer by buffer, since the last buffer of a sample
    // can be shorter. In the first case that is 44 * 10 * 188 = 82720 bytes; in the second nothing
    // was lost.
    size_t skipped = 0;
    for (int b = 0; b < first; ++b) {
      int in_sample = b % per_sample;
      skipped += static_cast<size_t>(std::min(174, c.sample_packets - in_sample * 174) * 188);
    }
    EXPECT_EQ(got, std::vector<uint8_t>(expected.begin() + static_cast<std::ptrdiff_t>(skipped),
                                        expected.end()));
    EXPECT_EQ(ring.BytesDelivered(), static_cast<int>(packets * 188));
    EXPECT_EQ(source->Peer(), L"");
    // Torn down completely: only our own reference is left.
    source->AddRef();
    // Release returns the remaining count, so the AddRef and Release pair reads it without
    // changing it. A 1 means the graph kept nothing.
    EXPECT_EQ(source->Release(), 1u);
    source->Release();
  }
}

// This runs on the test's own thread, since the call must come back without a stop. A null from
// the source callback has to end as kNoDevice and leave the ring empty.
TEST_F(ComTest, WithoutACaptureDeviceTheGraphEndsAtOnce) {
  HostRing ring;
  SourceChoice none{nullptr};
  volatile int stop = 0;  // never set: the run must not wait for it
  EXPECT_EQ(RunCaptureGraph(ring.ctx.get(), OurSource, &none, &stop), GraphOutcome::kNoDevice);
  EXPECT_EQ(ring.BuffersReady(), 0);
  // This machine has no AV/C tape device, so the real lookup finds none.
  EXPECT_EQ(FindTapeCaptureFilter(), nullptr);
}

}  // namespace
}  // namespace zv::avc::ds
