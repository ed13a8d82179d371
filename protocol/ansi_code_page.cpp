/*
 * Reads the code page setting as a signed int, so that a negative entry fails the sign test before
 * the unsigned cast.
 */
#include "protocol/ansi_code_page.h"

#include "platform/ini/ini_file.h"

namespace {
using platform::ini::kSystemIni;
}  // namespace

uint32_t ReadAnsiCodePage() {
    const int cp = platform::ini::ReadPrivateInt(u"Text", u"AnsiCodePage", static_cast<int>(kDefaultAnsiCodePage),
                                                 kSystemIni);
    return cp > 0 ? static_cast<uint32_t>(cp) : kDefaultAnsiCodePage;
}
