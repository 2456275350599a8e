/*
 * Interns UTF-8 text in an open-addressing hash table, so that equal inputs get one shared
 * QString. The outermost StringPoolScope on a thread creates the table and publishes it through a
 * thread-local pointer. Both sharedText overloads follow that pointer, and convert without sharing
 * when it is null.
 */
#include "json/string_pool.h"

#include "json/lenient.h"

#include <algorithm>
#include <functional>

namespace tarvi::json {

namespace {
thread_local StringPool* currentPool = nullptr;
constexpr std::size_t kInitialSlots = 1024; // a power of two
} // namespace

StringPool::StringPool()
    : _slots(kInitialSlots)
{
}

const QString& StringPool::intern(std::string_view utf8)
{
    // Growing at three quarters full keeps a free slot in the table, without which the probe loop
    // for a new key would never end. With 1024 slots, the call made when 768 are used doubles the
    // table. Growth moves the slots, so a returned reference holds only until the next intern
    // call.
    if ((_used + 1) * 4 > _slots.size() * 3)
        grow();
    const std::size_t hash = std::hash<std::string_view> {}(utf8);
    const std::size_t mask = _slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = _slots[i];
        if (!slot.used) {
            // The key is copied: the document it came from may die before the pool does.
            auto* bytes = static_cast<char*>(_keyBytes.allocate(utf8.size() ? utf8.size() : 1, 1));
            std::copy(utf8.begin(), utf8.end(), bytes);
            slot = Slot {std::string_view(bytes, utf8.size()), QString::fromUtf8(utf8.data(), qsizetype(utf8.size())),
                hash, true};
            ++_used;
            return slot.text;
        }
        if (slot.hash == hash && slot.key == utf8)
            return slot.text;
    }
}

void StringPool::grow()
{
    std::vector<Slot> old(_slots.size() * 2);
    old.swap(_slots);
    const std::size_t mask = _slots.size() - 1;
    for (Slot& slot : old) {
        if (!slot.used)
            continue;
        // The stored hash is reused, and keys are already distinct, so no text is compared.
        std::size_t i = slot.hash & mask;
        while (_slots[i].used)
            i = (i + 1) & mask;
        _slots[i] = std::move(slot);
    }
}

StringPoolScope::StringPoolScope()
{
    if (!currentPool) {
        _owned = new StringPool;
        currentPool = _owned;
    }
}

StringPoolScope::~StringPoolScope()
{
    // A nested scope owns nothing and leaves the pool open.
    if (_owned) {
        currentPool = nullptr;
        delete _owned;
    }
}

StringPool* StringPoolScope::current() noexcept
{
    return currentPool;
}

QString sharedText(std::string_view utf8)
{
    if (currentPool)
        return currentPool->intern(utf8);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

QString sharedText(const boost::json::value* v, const QString& fallback)
{
    if (!v)
        return fallback;
    if (const auto* s = v->if_string(); s && currentPool)
        return currentPool->intern(std::string_view(s->data(), s->size()));
    return textForm(*v);
}

} // namespace tarvi::json
