// The pieces under the box list manager: one grid cell (`BoxContent`), the six sort orders of
// the grid (`BoxContentSorter`), and the two labels that name the anima shown on the box screen
// (`BoxAnimaName`, `BoxAnimaRare`).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ui.h"

namespace game {

struct GDSAnimaDataInfo;
struct UserAnimaBoxDataInfo;
class BoxManager;

// On each grid cell. The cell's first image layer takes the touches; a tap selects the cell,
// a drag that starts on it scrolls the grid instead.
class BoxContent : public engine::Component, public engine::IPointerHandler {
 public:
  // The owned record of this cell, inside the box record's list: changes made through the cell
  // change the record. The manager points it anew whenever that list moves in memory.
  UserAnimaBoxDataInfo* BoxData = nullptr;
  // The species row of BoxData's anima id; null when the table has none.
  const GDSAnimaDataInfo* AnimaData = nullptr;
  engine::Weak<BoxManager> Manager;
  // The favourite-mark layer; shown only while the record's `favorite` is not 0.
  engine::Weak<engine::GameObject> FavoriteIcon;
  engine::Weak<engine::Text> LevelText;  // "Lv N" on the cell
  // The user anima id the cell was made for, kept apart from BoxData so that the cell can be
  // found again after the list moved and BoxData no longer points anywhere.
  uint32_t m_userAnimaID = 0;

  [[nodiscard]] uint32_t userAnimaID() const noexcept { return m_userAnimaID; }
  [[nodiscard]] bool IsFavorite() const noexcept;

  // The cell is shown for the first time: its layers are made now (a cell never shown has none).
  void Awake() override;

  void OnPointerClick(const engine::PointerEventData& _e) override;
  void OnBeginDrag(const engine::PointerEventData& _e) override;
  void OnDrag(const engine::PointerEventData& _e) override;
  void OnEndDrag(const engine::PointerEventData& _e) override;
};

class BoxContentSorter {
 public:
  enum class SortType : int32_t { kUserAnimaId = 0, kAnimaId = 1, kName = 2, kFavorite = 3, kLevel = 4, kRare = 5 };
  static constexpr int SORT_TYPE_NUM = 6;

  // Sorts in place by the order; a value outside the six leaves the list as it is.
  static void SortByType(std::vector<BoxContent*>& _boxContentsList, SortType _type);
  static void SortByUserAnimaId(std::vector<BoxContent*>& _boxContentsList);
  static void SortByAnimaId(std::vector<BoxContent*>& _boxContentsList);
  static void SortByName(std::vector<BoxContent*>& _boxContentsList);
  static void SortByFavorite(std::vector<BoxContent*>& _boxContentsList);
  static void SortByLevel(std::vector<BoxContent*>& _boxContentsList);
  static void SortByRare(std::vector<BoxContent*>& _boxContentsList);

  // "kUserAnimaId" and so on; "" for a value outside the six.
  [[nodiscard]] static const char* SortTypeName(SortType _type) noexcept;
  // The culture-aware, case-sensitive order of two names in the current default locale:
  // negative, 0 or positive.
  [[nodiscard]] static int CompareName(const std::string& _a, const std::string& _b);
};

// Shows the species name of the displayed anima on its own object's text.
class BoxAnimaName : public engine::Component {
 public:
  engine::Weak<engine::Text> m_animaName;
  void Start() override;
  void Update(float _deltaTime) override;
};

// Shows the level of the displayed anima ("Lv 12") on its own object's text.
class BoxAnimaLevel : public engine::Component {
 public:
  engine::Weak<engine::Text> m_animaLevel;
  uint32_t m_level = 0;  // shown; 0 while nothing is
  void Start() override;
  void Update(float _deltaTime) override;
  [[nodiscard]] static std::string LevelText(uint32_t _level);
};

// Shows the rarity of the displayed anima as the box atlases' "rarity_NN" sprite on its own
// object's image; the image stays clear until a rarity with a sprite is shown.
class BoxAnimaRare : public engine::Component {
 public:
  engine::Weak<engine::Image> m_animaRare;
  uint32_t m_rare = 0;
  void Start() override;
  void Update(float _deltaTime) override;
};

}  // namespace game
