// SPDX-License-Identifier: MIT
#include "xmp_toolkit.h"

#include <iostream>
#include <streambuf>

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

} // namespace

Session::Session() : m_lock(ToolkitMutex())
{
    static NullBuffer sink;
    // Started once for the life of the process, under the lock; never
    // terminated, since a later use would need it again.
    static const bool ready = xmp_init();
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
    XmpPtr doc = xmp_new_empty();
    if (!doc)
        return nullptr;
    if (!xmp_parse(doc, packet.data(), packet.size())) {
        xmp_free(doc);
        return nullptr;
    }
    return doc;
}

} // namespace meta::toolkit
