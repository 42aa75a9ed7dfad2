#pragma once
// The headers that most test files include and that take the longest to read: GoogleTest, the
// standard library's, and the fixtures that bring the whole reader (the scripted reader, the
// book builder). The test programs' sources are compiled with this header read once per build
// (a precompiled header, see tests/CMakeLists.txt), and still include what they use themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/book_builder.hpp"
#include "support/scripted_reader.hpp"
#include "support/temp_dir.hpp"
