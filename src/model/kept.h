// Values formed from a few inputs alone, kept per thread from one record to the next. In a
// series of records many inputs repeat (the NO2 amount of the run, an ozone amount or an
// Angstrom exponent of the day), and so do the fits formed from them alone, with their
// divisions and library calls. Each kept value is formed anew whenever an input differs from
// the last one in any bit, so that a record's values never depend on the records before it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace clearsky::detail {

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

} // namespace clearsky::detail
