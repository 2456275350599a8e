#pragma once
// Base of every domain record: an immutable value whose fields live in one shared, constant
// block. Copying a record (or a QList of them) copies a pointer; a record never changes after it
// is built, so a list handed to a screen never changes under it.

#include <memory>

template<typename D> class SharedRecord {
public:
    using Data = D;

    /// The record's fields. Readers and copyWith build a new Data and wrap it.
    const D& data() const noexcept { return *_d; }

    friend bool operator==(const SharedRecord& a, const SharedRecord& b) { return a._d == b._d || *a._d == *b._d; }

protected:
    SharedRecord()
        : _d(defaultData())
    {
    }
    explicit SharedRecord(D data)
        : _d(std::make_shared<const D>(std::move(data)))
    {
    }

private:
    static const std::shared_ptr<const D>& defaultData()
    {
        static const auto shared = std::make_shared<const D>();
        return shared;
    }

    std::shared_ptr<const D> _d;
};

// Every member of a record's Data struct carries an initializer ("QString id{};"), so that demo
// data and tests can build records with designated initializers naming only what they need.

/// Declares the getter of a field of the record's Data. A record that lives on hands out a
/// reference; a temporary record hands out a copy (a reference count), so that neither
/// `const auto& first = order.items().first()` nor
/// `for (const auto& line : KitchenOrder::fromMap(map).items())` refers to a dead value.
#define TARVI_FIELD(name, ...)                                                                                         \
    const __VA_ARGS__& name() const&                                                                                   \
    {                                                                                                                  \
        return data().name;                                                                                            \
    }                                                                                                                  \
    __VA_ARGS__ name() const&&                                                                                         \
    {                                                                                                                  \
        return data().name;                                                                                            \
    }
