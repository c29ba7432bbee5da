// Per-frame timings for the run summary in bounded memory: every value is kept
// until `capacity`, then a uniform random sample of the whole run (reservoir
// sampling, fixed seed), so the median of an hour-long run costs the same as a
// minute's and short runs stay exact.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rt {

class FrameTimes {
public:
    explicit FrameTimes(size_t capacity = 8192) : capacity_(capacity) { kept_.reserve(capacity); }

    void add(double ms) {
        ++count_;
        if (kept_.size() < capacity_) {
            kept_.push_back(ms);
            return;
        }
        uint64_t slot = next() % count_;
        if (slot < capacity_) kept_[size_t(slot)] = ms;
    }

    double median() const {
        if (kept_.empty()) return 0;
        std::vector<double> v = kept_;
        size_t n = v.size(), mid = n / 2;
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(mid), v.end());
        if (n % 2) return v[mid];
        double upper = v[mid];
        double lower = *std::max_element(v.begin(), v.begin() + std::ptrdiff_t(mid));
        return (lower + upper) * 0.5;
    }

    uint64_t count() const { return count_; }
    size_t kept() const { return kept_.size(); }

private:
    uint64_t next() {  // splitmix64
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    size_t capacity_;
    std::vector<double> kept_;
    uint64_t count_ = 0;
    uint64_t state_ = 0x6A656C6C79ull;
};

} // namespace rt
