#pragma once
// Shares the text of repeated values while a large document is read: a snapshot holds the
// same product labels, references, table and server names thousands of times, and each would
// otherwise cost its own allocation. Texts are immutable implicitly shared values, so sharing
// is invisible to readers of the records.
//
// A pool lives for one read (StringPoolScope); while a scope is open on this thread,
// tarvi::json::sharedText() looks values up in it. Outside a scope sharedText() is text().

#include <QString>
#include <boost/json/monotonic_resource.hpp>
#include <boost/json/value.hpp>

#include <string_view>
#include <vector>

namespace tarvi::json {

class StringPool {
public:
    StringPool();
    /// The text of `utf8`, shared with every earlier equal text of this pool.
    const QString& intern(std::string_view utf8);

private:
    struct Slot {
        std::string_view key;
        QString text;
        std::size_t hash = 0;
        bool used = false;
    };
    void grow();

    boost::json::monotonic_resource _keyBytes; // the pool's own copies of the keys
    std::vector<Slot> _slots;
    std::size_t _used = 0;
};

/// Opens a pool for the current thread unless one is already open (nested reads share it).
class StringPoolScope {
public:
    StringPoolScope();
    ~StringPoolScope();
    StringPoolScope(const StringPoolScope&) = delete;
    StringPoolScope& operator=(const StringPoolScope&) = delete;

    /// The pool open on this thread, or nullptr.
    static StringPool* current() noexcept;

private:
    StringPool* _owned = nullptr;
};

/// Text form of a present value (else the fallback), shared through the current pool when the
/// value is a string and a pool is open. For fields whose values repeat across records.
QString sharedText(const boost::json::value* v, const QString& fallback = {});
/// UTF-8 text shared through the current pool when one is open.
QString sharedText(std::string_view utf8);

} // namespace tarvi::json
