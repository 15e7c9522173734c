// What a generated stream that nothing damaged shows the analyser: no sync
// or continuity errors, PAT, PMT and SDT seen with good CRCs, no bad section.
#ifndef ZARVELON_TESTS_TSGEN_CLEAN_STREAM_H_
#define ZARVELON_TESTS_TSGEN_CLEAN_STREAM_H_

#include <gtest/gtest.h>

#include "base/ts_analyser.h"

namespace zv::test {

inline void ExpectCleanStream(const zv::ts::StreamSummary& s) {
  EXPECT_EQ(s.sync_errors, 0u);
  EXPECT_EQ(s.continuity_errors, 0u);
  EXPECT_GT(s.pat_good, 0u);
  EXPECT_GT(s.pmt_good, 0u);
  EXPECT_GT(s.sdt_good, 0u);
  EXPECT_EQ(s.psi_sections_bad, 0u);
}

}  // namespace zv::test

#endif  // ZARVELON_TESTS_TSGEN_CLEAN_STREAM_H_
