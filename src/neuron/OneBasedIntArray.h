#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <vector>

// A fixed-length array of 32-bit integers indexed 1..size(), as the neuron's
// input vector and the scheme's input-line heights are numbered. It is never
// resized: a new length means a new array, assigned whole.
class OneBasedIntArray {
public:
    OneBasedIntArray() = default;
    explicit OneBasedIntArray(int32_t count) : m_values(count > 0 ? static_cast<std::size_t>(count) : 0, 0) {}
    OneBasedIntArray(std::initializer_list<int32_t> values) : m_values(values) {}

    int32_t size() const { return static_cast<int32_t>(m_values.size()); }
    bool empty() const { return m_values.empty(); }

    // Unchecked access for the hot paths; index must lie in 1..size().
    int32_t operator[](int32_t index) const { return m_values[static_cast<std::size_t>(index - 1)]; }
    int32_t &operator[](int32_t index) { return m_values[static_cast<std::size_t>(index - 1)]; }

    // Checked access: throws std::out_of_range outside 1..size().
    int32_t at(int32_t index) const
    {
        if (index < 1 || index > size())
            throw std::out_of_range("index outside 1..size()");
        return (*this)[index];
    }

    bool operator==(const OneBasedIntArray &other) const = default;

private:
    std::vector<int32_t> m_values;
};
