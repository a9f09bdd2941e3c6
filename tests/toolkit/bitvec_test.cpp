/*
 * Checks bit vectors of variable size and of fixed 16 and 32 bits: how indexes are bounded, how
 * bits move between the kinds, and what a failed allocation leaves. The error code and the armed
 * fault are state shared by the tests, so the fixture clears both first and disarms the fault
 * afterwards.
 */
#include <gtest/gtest.h>
#include "toolkit/bitvec.h"
#include "platform/test_faults.h"

namespace {

class BitVecTest : public ::testing::Test {
protected:
  void SetUp() override {
    zBitVec::err = 0;
    test_faults.bit_vectors = 0;
  }
  void TearDown() override { test_faults.bit_vectors = 0; }
};

TEST_F(BitVecTest, VariableSizeRoundsUpAndGuardsItsRange) {
  // A size is n / 8 + 1 whole bytes, so index n itself still fits: 40 gives 6 bytes, 48 bits.
  struct {
    unsigned n, size;
  } cases[] = {{40, 48}, {8, 16}, {7, 8}, {0, 8}, {1000, 1008}};
  for (auto& c : cases) EXPECT_EQ(zBitVecX(c.n).size(), c.size) << c.n;

  zBitVecX v(40);
  EXPECT_EQ(v.set(47), 0);
  EXPECT_EQ(v.test(47), 1);
  EXPECT_EQ(v.set(48), 20);
  EXPECT_EQ(v.reset(48), 20);
  EXPECT_EQ(v.test(48), 0);
  EXPECT_EQ(v.member(1000), 0);
  // Bits count from the low end of each byte: 47 is byte 5, bit 7.
  EXPECT_EQ(v.data()[5], 0x80);
  EXPECT_EQ(v.reset(47), 0);
  EXPECT_EQ(v.test(47), 0);
  EXPECT_EQ(zBitVec::err, 0);
}

TEST_F(BitVecTest, FixedSizesTakeIndexesModuloTheirWidth) {
  zBitVec16 a(0x00AB);
  EXPECT_EQ(a.test(0), 1);
  EXPECT_EQ(a.test(2), 0);
  EXPECT_EQ(a.test(7), 1);
  EXPECT_EQ(a.set(18), 0);  // bit 2
  EXPECT_EQ(a.value(), 0x00AFu);
  EXPECT_EQ(a.reset(16), 0);  // bit 0
  EXPECT_EQ(a.value(), 0x00AEu);
  EXPECT_EQ(a.data()[0], 0xAE);

  zBitVec32 b(0x80000001UL);
  EXPECT_EQ(b.test(31), 1);
  EXPECT_EQ(b.test(63), 1);
  EXPECT_EQ(b.test(32), 1);
  b.set(33);
  EXPECT_EQ(b.value(), 0x80000003UL);
  EXPECT_EQ(b.size(), 32u);
}

TEST_F(BitVecTest, CopyingBetweenKinds) {
  zBitVecX x(40);
  x.set(0);
  x.set(9);
  x.set(20);
  x.set(39);

  zBitVec16 s(x);  // first 16 bits
  EXPECT_EQ(s.value(), 0x0201u);
  zBitVec32 l(x);  // first 32 bits
  EXPECT_EQ(l.value(), 0x00100201UL);

  // All ones at first, so that bits left over from the old value would show.
  zBitVec32 from16(0xFFFFFFFFUL);
  from16 = zBitVec16(0x1234);  // cleared, then 16 bits taken
  EXPECT_EQ(from16.value(), 0x1234UL);

  zBitVecX wide(zBitVec16(0x8001));  // takes the source's size
  EXPECT_EQ(wide.size(), 16u);
  EXPECT_EQ(wide.test(15), 1);
  EXPECT_EQ(wide.set(16), 20);

  zBitVecX copy(x);  // its own storage
  copy.reset(0);
  EXPECT_EQ(x.test(0), 1);
  EXPECT_EQ(copy.size(), 48u);
  EXPECT_EQ(copy.test(39), 1);

  zBitVecX small(7);  // 8 bits: only one byte is read
  small.set(3);
  zBitVec16 t(0xFFFF);
  t = small;
  EXPECT_EQ(t.value(), 0x0008u);

  // Assigns x to itself through a base reference; its size and bits must survive.
  zBitVec& self = x;
  x = self;
  EXPECT_EQ(x.size(), 48u);
  EXPECT_EQ(x.test(20), 1);
  EXPECT_EQ(zBitVec::err, 0);
}

TEST_F(BitVecTest, AllocationFailureLeavesAnEmptySet) {
  test_faults.bit_vectors = 1;
  zBitVecX v(40);
  EXPECT_EQ(zBitVec::err, 8);
  EXPECT_EQ(v.size(), 0u);
  EXPECT_EQ(v.set(0), 20);
  EXPECT_EQ(v.test(0), 0);

  zBitVec::err = 0;
  zBitVecX w(16);
  w.set(3);
  // Set only now, so that the failure hits the assignment and not the building of w.
  test_faults.bit_vectors = 1;
  w = zBitVec16(0xFFFF);
  EXPECT_EQ(zBitVec::err, 8);
  EXPECT_EQ(w.size(), 0u);
  EXPECT_EQ(w.test(3), 0);
}

}  // namespace
