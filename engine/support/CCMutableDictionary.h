#pragma once
// A typed map from keys to engine objects, ordered by key (texts byte-wise,
// object keys by address). Values are retained while stored; text keys are
// copied; object keys are neither retained nor compared by content.
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/support/CCObject.h"

template <class K = std::string, class V = CCObject*> class CCMutableDictionary : public CCObject {
public:
    // Transparent, so a text key is found without a std::string copy of it.
    using Map = std::map<K, V, std::less<>>;
    using CCObjectMapIter = typename Map::iterator;

    ~CCMutableDictionary() override { removeAllObjects(); }

    unsigned int count() const { return static_cast<unsigned int>(m_map.size()); }

    // Key absent: stores and retains the value, true. Key present (or a null
    // value): false, nothing changes.
    bool setObject(V value, const K& key) {
        if (!value)
            return false;
        auto [it, inserted] = m_map.emplace(key, value);
        if (inserted)
            value->retain();
        return inserted;
    }

    // Text keys may come as any text (const char*, std::string_view, ...).
    template <class Key> V objectForKey(const Key& key) const {
        auto it = m_map.end();
        if constexpr (std::is_same_v<K, std::string> && std::is_convertible_v<const Key&, std::string_view>)
            it = m_map.find(std::string_view(key));
        else
            it = m_map.find(static_cast<const K&>(key));
        return it == m_map.end() ? nullptr : it->second;
    }

    void removeObjectForKey(const K& key) {
        auto it = m_map.find(key);
        if (it == m_map.end() || !it->second)
            return;
        // Keep the enumeration position valid when the pair under it goes.
        if (m_bBegin && it == m_itElement)
            ++m_itElement;
        V value = it->second;
        m_map.erase(it);
        value->release();
    }

    // Releases every value in key order, then empties the map.
    void removeAllObjects() {
        Map pairs;
        pairs.swap(m_map);
        m_bBegin = false;
        for (auto& pair : pairs)
            if (pair.second)
                pair.second->release();
    }

    std::vector<K> allKeys() const {
        std::vector<K> keys;
        keys.reserve(m_map.size());
        for (auto& pair : m_map)
            keys.push_back(pair.first);
        return keys;
    }

    // Enumeration: begin(); while ((v = next(&key))) { ... } end().
    // The pair just returned by next() may be removed inside the loop.
    bool begin() {
        if (m_map.empty())
            return false;
        m_itElement = m_map.begin();
        m_bBegin = true;
        return true;
    }
    V next(K* key = nullptr) {
        if (!m_bBegin)
            return nullptr;
        if (m_itElement == m_map.end()) {
            m_bBegin = false;
            return nullptr;
        }
        V value = m_itElement->second;
        if (key)
            *key = m_itElement->first;
        ++m_itElement;
        if (m_itElement == m_map.end())
            m_bBegin = false;
        return value;
    }
    void end() { m_bBegin = false; }

    // Standard iteration for code that does not change the map while walking.
    CCObjectMapIter mapBegin() { return m_map.begin(); }
    CCObjectMapIter mapEnd() { return m_map.end(); }

private:
    Map m_map;
    bool m_bBegin = false;
    CCObjectMapIter m_itElement{};
};
