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

// One use of the toolkit at a time. While it is held, the toolkit's own
// error printing (Exempi writes every error it catches to std::cerr) goes
// nowhere: our outcomes carry the reason, and nothing of ours prints.
class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Whether the toolkit started (xmp_init succeeded once).
    bool Ready() const { return m_ready; }

private:
    std::unique_lock<std::mutex> m_lock;
    std::streambuf* m_saved = nullptr;
    bool m_ready = false;
};

// An Exempi string that frees itself.
class String {
public:
    String() : m_p(xmp_string_new()) {}
    ~String() { xmp_string_free(m_p); }
    String(const String&) = delete;
    String& operator=(const String&) = delete;

    XmpStringPtr get() const { return m_p; }
    std::string str() const { return std::string(xmp_string_cstr(m_p), xmp_string_len(m_p)); }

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
            xmp_free(m_p);
        m_p = p;
    }

private:
    XmpPtr m_p = nullptr;
};

// Parses into a fresh document; null when the toolkit refuses the bytes.
XmpPtr ParseNew(std::string_view packet);

} // namespace meta::toolkit
