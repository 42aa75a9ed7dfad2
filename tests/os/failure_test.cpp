/*
 * Checks how errno values become numbered failures and what a failure object carries. The first
 * test runs a table through the conversion and compares number, text and device name. The second
 * builds failures directly, with the standard text or with a text of its own, and reads their
 * properties back.
 */
#include "os/failure.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace failure_test {

namespace {

TEST(Failure, NumbersFromErrno) {
  struct Case {
    int err;
    int number;
  };
  // Several errno values share a number, so the number alone does not give the cause back: ENOSPC,
  // EDQUOT and EFBIG all become 61.
  const Case cases[] = {
      {ENOENT, 53}, {ENOTDIR, 76}, {EACCES, 70}, {EPERM, 70},   {EROFS, 70},
      {ENOSPC, 61}, {EDQUOT, 61},  {EFBIG, 61},  {EEXIST, 58},  {ENAMETOOLONG, 64},
      {EILSEQ, 64}, {EISDIR, 75},  {EBUSY, 75},  {ETXTBSY, 75}, {EMFILE, 67},
      {ENFILE, 67}, {EIO, 57},     {ENXIO, 71},  {ENODEV, 71},  {ENOMEDIUM, 71},
      {ENOMEM, 7},  {EINVAL, 5},   {EBADF, 52},  {ELOOP, 75},   {EXDEV, 75},
  };
  for (const Case& c : cases) {
    os::Failure f = os::failure_from_errno(c.err, "A:");
    EXPECT_EQ(f.number(), c.number) << "errno " << c.err;
    EXPECT_EQ(f.message(), os::failure_message(c.number));
    EXPECT_EQ(f.device_name(), "A:");
  }
}

TEST(Failure, CarriesMessageLocationAndDevice) {
  os::Failure f(25, "LPT1:", 25);
  EXPECT_EQ(f.number(), 25);
  EXPECT_EQ(f.message(), "Device fault");
  EXPECT_STREQ(f.what(), "Device fault");
  EXPECT_EQ(f.device_name(), "LPT1:");
  EXPECT_EQ(f.device_code(), 25);
  // The location is not a constructor argument here; it stays 0 until set_location is called.
  EXPECT_EQ(f.location(), 0);
  f.set_location(120);
  EXPECT_EQ(f.location(), 120);

  // A text passed in wins over the standard one, which for 53 is "File not found".
  os::Failure own(53, "Missing book", "", 0);
  EXPECT_EQ(own.message(), "Missing book");
  EXPECT_EQ(own.device_code(), 0);

  EXPECT_EQ(os::failure_message(53), "File not found");
  EXPECT_EQ(os::failure_message(75), "Path/File access error");
  EXPECT_EQ(os::failure_message(62), "Input past end of file");
  // Numbers without a text of their own, 0 included, share one fallback text.
  EXPECT_EQ(os::failure_message(1), "Unprintable error");
  EXPECT_EQ(os::failure_message(0), "Unprintable error");
}

}  // namespace

}  // namespace failure_test
