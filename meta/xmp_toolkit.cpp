// SPDX-License-Identifier: MIT
#include "xmp_toolkit.h"

#include <iostream>
#include <streambuf>

#include "shared_library.h"

namespace meta::toolkit {

namespace {

std::mutex& ToolkitMutex()
{
    static std::mutex m;
    return m;
}

// Takes every character and keeps none.
class NullBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

Functions g_lib;

// Opens the library by the name it was built against and finds every
// function; false when any is missing or the toolkit does not start.
// Never terminated, since a later use would need it again.
bool Open()
{
    void* library = shared_library::Open(NORVANE_EXEMPI_SONAME, nullptr);
    if (library == nullptr)
        return false;
    bool found = true;
#define NORVANE_EXEMPI_FIND(name)                                                                            \
    g_lib.name = reinterpret_cast<decltype(g_lib.name)>(shared_library::Find(library, "xmp_" #name));        \
    found = found && g_lib.name;
    NORVANE_EXEMPI_FUNCTIONS(NORVANE_EXEMPI_FIND)
#undef NORVANE_EXEMPI_FIND
    return found && g_lib.init();
}

} // namespace

const Functions& Lib()
{
    return g_lib;
}

Session::Session() : m_lock(ToolkitMutex())
{
    static NullBuffer sink;
    // The first Session opens the library, under the lock.
    static const bool ready = Open();
    m_ready = ready;
    m_saved = std::cerr.rdbuf(&sink);
}

Session::~Session()
{
    std::cerr.rdbuf(m_saved);
    std::cerr.clear();
}

XmpPtr ParseNew(std::string_view packet)
{
    XmpPtr doc = g_lib.new_empty();
    if (!doc)
        return nullptr;
    if (!g_lib.parse(doc, packet.data(), packet.size())) {
        g_lib.free(doc);
        return nullptr;
    }
    return doc;
}

} // namespace meta::toolkit
