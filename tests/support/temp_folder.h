#pragma once
// Test helper: a fresh folder below /tmp, removed with everything in it when the helper goes. Free of
// gtest, so that benchmarks and fuzz targets use it too. Without a folder nothing of a test could run:
// the process ends at once, saying why.
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace test_support {

class TempFolder {
public:
    // name: a short word that tells the folders of the suites apart ("tk58-NAME-XXXXXX").
    explicit TempFolder(const std::string& name = "test") {
        std::string pattern = "/tmp/tk58-" + name + "-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "no temporary folder %s: %s\n", pattern.c_str(), std::strerror(errno));
            std::abort();
        }
        m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // The host path of a file or folder below ("FlashDisk/TK58/system.ini").
    std::string PathOf(const std::string& relative) const { return m_path + "/" + relative; }

    // Writes a file below the folder, creating the folders on its way.
    void WriteFile(const std::string& relative, const std::string& bytes) const {
        const std::filesystem::path path = PathOf(relative);
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string ReadFile(const std::string& relative) const {
        std::ifstream in(PathOf(relative), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    bool Exists(const std::string& relative) const {
        struct stat st {};
        return stat(PathOf(relative).c_str(), &st) == 0;
    }

private:
    std::string m_path;
};

}  // namespace test_support
