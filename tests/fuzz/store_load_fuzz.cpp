// The input is the settings file's bytes. Every block is loaded; then one block is saved into the file
// and must read back as saved, whatever the file held before.
//
// The store is a module library that nothing links, so its sources are compiled in here, where the
// fuzzer instruments them.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/device_path.h"
#include "platform/store/crc32.cpp"
#include "platform/store/settings_store.cpp"
#include "platform/store/slot_header.cpp"
#include "platform/store/store_file.cpp"
#include "protocol/store/data_manager.h"

namespace {

// The size of a whole file for the settings table; inputs may grow to it.
uint64_t WholeFileSize() {
    uint64_t size = 0;
    for (const SettingsBlock& b : kSettingsBlocks) size += 2 * (platform::store::kSlotHeaderSize + b.size);
    return size;
}

struct Root {
    Root() {
        char tmpl[] = "/tmp/tk58-store-fuzz-XXXXXX";
        if (!mkdtemp(tmpl)) std::abort();
        folder = tmpl;
        mkdir((folder + "/Data").c_str(), 0755);
        mkdir((folder + "/Data/TK58").c_str(), 0755);
        file = folder + "/Data/TK58/Local.Dat";
        platform::os::SetDeviceRoot(folder);
    }
    ~Root() {
        unlink(file.c_str());
        rmdir((folder + "/Data/TK58").c_str());
        rmdir((folder + "/Data").c_str());
        rmdir(folder.c_str());
    }
    std::string folder;
    std::string file;
};

Root& TheRoot() {
    static Root root;
    return root;
}

void Register(platform::store::SettingsStore& store) {
    if (!store.SetFilePath(u"\\Data\\TK58\\Local.Dat") || !store.SetBlockRange(0, 12)) std::abort();
    for (const SettingsBlock& b : kSettingsBlocks)
        if (!store.AddBlock(b.block, b.offset, b.size)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-max_len=", 9) == 0) return 0;
    static std::vector<char*> args;
    static std::string maxLen = "-max_len=" + std::to_string(WholeFileSize());
    args.assign(*argv, *argv + *argc);
    args.push_back(maxLen.data());
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Root& root = TheRoot();
    if (FILE* f = std::fopen(root.file.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    platform::store::SettingsStore store;
    Register(store);
    std::vector<uint8_t> buffer;
    for (const SettingsBlock& b : kSettingsBlocks) {
        buffer.assign(b.size, 0);
        store.Load(b.block, b.offset, b.size, buffer.data());
    }

    const SettingsBlock& chosen = kSettingsBlocks[size ? data[0] % 12 : 0];
    std::vector<uint8_t> record(chosen.size);
    for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i * 37 + size);
    if (!store.Save(chosen.block, chosen.offset, chosen.size, record.data())) std::abort();
    Register(store);  // read back from the file
    buffer.assign(chosen.size, 0);
    if (!store.Load(chosen.block, chosen.offset, chosen.size, buffer.data()) || buffer != record)
        std::abort();
    return 0;
}
