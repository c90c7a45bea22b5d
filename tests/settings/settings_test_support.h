#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "settings/registry_hive.h"

// A hive of its own for each test, in the private temporary directory the test runner gives.
namespace pixmere::testing_support {

inline std::string TempPath(const std::string& name) {
  const char* tmp = std::getenv("TMPDIR");
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string unique = std::string(test->test_suite_name()) + "." + test->name();
  for (char& c : unique)
    if (c == '/') c = '_';
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + unique + "." + name;
}

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class HiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = TempPath("hive");
    std::string error;
    hive_ = RegistryHive::Open(path_, &error);
    ASSERT_TRUE(hive_) << error;
  }

  std::string path_;
  std::unique_ptr<RegistryHive> hive_;
};

}  // namespace pixmere::testing_support
