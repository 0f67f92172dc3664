// SPDX-License-Identifier: MIT
// Private to this component: the few wrappers around Exempi that the XMP
// code shares. No public header includes this one.
#pragma once

#include <exempi/xmp.h>

#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

namespace meta::toolkit {

// Exempi's functions that the XMP code calls, each by its name without the
// "xmp_" before it.
#define NORVANE_EXEMPI_FUNCTIONS(X)                                                                          \
    X(init)                                                                                                  \
    X(new_empty)                                                                                             \
    X(free)                                                                                                  \
    X(parse)                                                                                                 \
    X(serialize)                                                                                             \
    X(string_new)                                                                                            \
    X(string_free)                                                                                           \
    X(string_cstr)                                                                                           \
    X(string_len)                                                                                            \
    X(namespace_prefix)                                                                                      \
    X(get_property)                                                                                          \
    X(has_property)                                                                                          \
    X(set_property)                                                                                          \
    X(delete_property)                                                                                       \
    X(get_array_item)                                                                                        \
    X(set_array_item)                                                                                        \
    X(append_array_item)                                                                                     \
    X(iterator_new)                                                                                          \
    X(iterator_next)                                                                                         \
    X(iterator_free)

// The library is opened at the first Session, not linked: a process that
// never checks an XMP edit (every show, a set without XMP) never loads it,
// and loading it alone cost a third of a small photo's show.
struct Functions {
#define NORVANE_EXEMPI_POINTER(name) decltype(&::xmp_##name) name = nullptr;
    NORVANE_EXEMPI_FUNCTIONS(NORVANE_EXEMPI_POINTER)
#undef NORVANE_EXEMPI_POINTER
};

// The functions; only while a Session that is Ready() is held.
const Functions& Lib();

// One use of the toolkit at a time. While it is held, the toolkit's own
// error printing (Exempi writes every error it catches to std::cerr) goes
// nowhere: our outcomes carry the reason, and nothing of ours prints.
class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Whether the toolkit was found and started (once, at the first Session).
    bool Ready() const { return m_ready; }

private:
    std::unique_lock<std::mutex> m_lock;
    std::streambuf* m_saved = nullptr;
    bool m_ready = false;
};

// An Exempi string that frees itself.
class String {
public:
    String() : m_p(Lib().string_new()) {}
    ~String() { Lib().string_free(m_p); }
    String(const String&) = delete;
    String& operator=(const String&) = delete;

    XmpStringPtr get() const { return m_p; }
    std::string str() const { return std::string(Lib().string_cstr(m_p), Lib().string_len(m_p)); }

private:
    XmpStringPtr m_p;
};

// An Exempi document that frees itself.
class Doc {
public:
    Doc() = default;
    explicit Doc(XmpPtr p) : m_p(p) {}
    ~Doc() { reset(); }
    Doc(const Doc&) = delete;
    Doc& operator=(const Doc&) = delete;

    XmpPtr get() const { return m_p; }
    void reset(XmpPtr p = nullptr)
    {
        if (m_p)
            Lib().free(m_p);
        m_p = p;
    }

private:
    XmpPtr m_p = nullptr;
};

// Parses into a fresh document; null when the toolkit refuses the bytes.
XmpPtr ParseNew(std::string_view packet);

} // namespace meta::toolkit
