// Values formed from a few inputs alone, kept per thread from one record to the next. In a
// series of records many inputs repeat (the day count of the sun's position, the NO2 amount
// of the run, an ozone amount or an Angstrom exponent of the day), and so do the values formed
// from them alone, with their divisions and library calls. Each kept value is formed anew
// whenever an input differs from the last one in any bit, so that a record's values never
// depend on the records before it.
//
// The per-thread store is a POSIX thread-specific value rather than thread-local storage, so
// that the library holds no TLS segment: a module that loads it beside others does not take
// the loader's static TLS reserve.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <pthread.h>
#include <type_traits>

namespace clearsky::detail {

// Whether two numbers have the same bits (NaN and the sign of zero included): the test that a
// kept value's input is unchanged.
template <class T> bool same_bits(T a, T b) {
    static_assert(sizeof(T) == 4 || sizeof(T) == 8, "a float or a double");
    using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    Bits x = 0, y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

template <class Value, std::size_t N> class Kept {
  public:
    // The value for `inputs`: the kept one when every input has the bits of the last call,
    // otherwise the one that `form(value)` forms now.
    template <class Form> const Value &get(const std::array<double, N> &inputs, Form form) {
        std::array<std::uint64_t, N> key;
        std::memcpy(key.data(), inputs.data(), sizeof key);
        if (!valid_ || key != key_) {
            form(value_);
            key_ = key;
            valid_ = true;
        }
        return value_;
    }

  private:
    std::array<std::uint64_t, N> key_{};
    bool valid_ = false;
    Value value_{};
};

// This thread's `T`, made on the first call of the thread and freed when it ends; nullptr when
// the system gives no thread-specific key or memory for it.
template <class T> T *per_thread() {
    struct Key {
        pthread_key_t key{};
        bool made = false;
        Key() {
            made = pthread_key_create(&key, [](void *p) { delete static_cast<T *>(p); }) == 0;
        }
        ~Key() {
            if (made) pthread_key_delete(key);
        }
    };
    static Key k;
    if (!k.made) return nullptr;
    T *t = static_cast<T *>(pthread_getspecific(k.key));
    if (t == nullptr) {
        t = new (std::nothrow) T();
        if (t != nullptr && pthread_setspecific(k.key, t) != 0) {
            delete t;
            t = nullptr;
        }
    }
    return t;
}

// `use` on a `T` of its own, made for this call alone: out of line, so that the frame of a
// large `T` is not the frame of every call of with_kept.
template <class T, class Use> [[gnu::noinline]] decltype(auto) with_local(Use use) {
    T local;
    return use(local);
}

// `use(store)` with this thread's store of kept values, or with a new one that lasts for the
// call when there is none.
template <class T, class Use> decltype(auto) with_kept(Use use) {
    if (T *t = per_thread<T>()) return use(*t);
    return with_local<T>(use);
}

} // namespace clearsky::detail
