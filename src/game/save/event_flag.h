// Named truth and byte flags kept in memory, keyed by the CRC-32 of their names. The global bit
// flags are the ones the event-flag record saves; the others live for one run.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/log.h"
#include "game/data/hash32.h"

namespace game {

// The flags the game uses; the enumerator name is the flag's stored name.
enum class EventFlags : int32_t {
  FirstTutorial_Box = 0,
  FirstTutorial_Shop = 1,
};
[[nodiscard]] const char* EventFlagName(EventFlags _flag) noexcept;

class EventFlag {
 public:
  // One table of flags with a fixed capacity. Keys are added in order and never removed.
  template <typename DataType>
  class FlagDatas {
   public:
    void Initialize(int _size, DataType _invalid) {
      dataTable.assign(static_cast<size_t>(_size < 0 ? 0 : _size), DataType{});
      dataNameTable.clear();
      keysInOrder.clear();
      usedSize = 0;
      invalidData = _invalid;
    }
    // Adds the key with `_init`; a key already present keeps its value, and a full table drops
    // the key without a report.
    void Add(const Hash32& _hash, DataType _init) {
      if (dataNameTable.contains(_hash)) return;
      if (usedSize >= static_cast<int>(dataTable.size())) return;
      dataNameTable.emplace(_hash, usedSize);
      keysInOrder.push_back(_hash);
      dataTable[static_cast<size_t>(usedSize)] = _init;
      ++usedSize;
    }
    [[nodiscard]] DataType Get(const Hash32& _hash) const {
      const auto it = dataNameTable.find(_hash);
      if (it == dataNameTable.end()) {
        ReportInvalid(_hash);
        return invalidData;
      }
      return dataTable[static_cast<size_t>(it->second)];
    }
    void Set(const Hash32& _hash, DataType _data) {
      const auto it = dataNameTable.find(_hash);
      if (it == dataNameTable.end()) {
        ReportInvalid(_hash);
        return;
      }
      dataTable[static_cast<size_t>(it->second)] = _data;
    }
    [[nodiscard]] bool IsExist(const Hash32& _hash) const { return dataNameTable.contains(_hash); }
    [[nodiscard]] const std::unordered_map<Hash32, int>& GetDataNameTable() const noexcept { return dataNameTable; }
    // The keys in the order they were added (the order the record saves them in).
    [[nodiscard]] const std::vector<Hash32>& GetKeysInOrder() const noexcept { return keysInOrder; }

   private:
    static void ReportInvalid(const Hash32& _hash) {
      engine::Log::Error("[ERROR]FlagDatas: invalid hash [{}]. call Add function. ", _hash.HashBaseStr().value_or(""));
    }

    std::vector<DataType> dataTable;
    DataType invalidData{};
    std::unordered_map<Hash32, int> dataNameTable;
    std::vector<Hash32> keysInOrder;
    int usedSize = 0;
  };

  static constexpr int TABLE_SIZE = 100;

  // The world's flags, kept by its game context.
  [[nodiscard]] static EventFlag& Instance();
  // Empties every table of the world's flags, as a new run starts (tests of the flag record).
  static void Clear();

  FlagDatas<bool> globalBitFlags;
  FlagDatas<bool> tempBitFlags;
  FlagDatas<uint8_t> globalByteFlags;
  FlagDatas<uint8_t> tempByteFlags;

 private:
  friend struct EventFlagState;
  EventFlag();
};

}  // namespace game
