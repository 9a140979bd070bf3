#include "game/box/box_content.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/log.h"
#include "game/anima/base_anima.h"
#include "game/box/box_manager.h"
#include "game/data/gds_anima_data.h"
#include "game/save/user_anima_box_data.h"
#include "game/scenes/game_utility.h"
#include "game/sound/sound_manager.h"

namespace game {

// ---- BoxContent

bool BoxContent::IsFavorite() const noexcept { return BoxData && BoxData->favorite != 0; }

void BoxContent::Awake() {
  if (BoxManager* manager = Manager.Get(); manager && gameObject().childCount() == 0) manager->MakeLayers(*this);
}

void BoxContent::OnPointerClick(const engine::PointerEventData& _e) {
  // A finger that scrolled the grid and happened to lift over the cell it started on did not
  // choose that cell.
  if (_e.dragging) return;
  if (BoxManager* manager = Manager.Get()) manager->OnUpdateCursorContent(this);
  SoundManager::PlaySE("subenter");
}

void BoxContent::OnBeginDrag(const engine::PointerEventData& _e) {
  BoxManager* manager = Manager.Get();
  BoxScrollView* scroll = manager ? manager->scrollView() : nullptr;
  if (!scroll) return;
  scroll->OnBeginDrag(_e);
  // The finger's events keep coming to this cell; it must stay active however far it scrolls.
  scroll->HoldCell(&gameObject());
}
void BoxContent::OnDrag(const engine::PointerEventData& _e) {
  if (BoxManager* manager = Manager.Get(); manager && manager->scrollView()) manager->scrollView()->OnDrag(_e);
}
void BoxContent::OnEndDrag(const engine::PointerEventData& _e) {
  if (BoxManager* manager = Manager.Get(); manager && manager->scrollView()) manager->scrollView()->OnEndDrag(_e);
}

// ---- BoxContentSorter

namespace {

// The collator of the current default locale, made again when the default changes. Without one
// (ICU could not open any collation data) names fall back to byte order, which is logged once.
class NameCollation {
 public:
  icu::Collator* Get() {
    const char* locale = icu::Locale::getDefault().getName();
    if (!m_made || m_locale != locale) {
      m_made = true;
      m_locale = locale;
      UErrorCode status = U_ZERO_ERROR;
      m_collator.reset(icu::Collator::createInstance(icu::Locale::getDefault(), status));
      if (U_FAILURE(status)) {
        m_collator.reset();
        engine::Log::Error("[BoxContentSorter] no collation for locale '{}' ({}): names sort by their bytes", m_locale,
                           u_errorName(status));
      } else {
        // Tertiary strength: letters that differ only in case are different names.
        m_collator->setStrength(icu::Collator::TERTIARY);
      }
    }
    return m_collator.get();
  }

  // A byte string whose plain order is the collation order of the name.
  std::string SortKey(const std::string& _name) {
    icu::Collator* collator = Get();
    if (!collator) return _name;
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(_name);
    std::string key(64, '\0');
    int32_t length = collator->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    if (length > static_cast<int32_t>(key.size())) {
      key.assign(static_cast<size_t>(length), '\0');
      length = collator->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), length);
    }
    // The key ends in a zero byte that takes no part in the order.
    key.resize(length > 0 ? static_cast<size_t>(length - 1) : 0);
    return key;
  }

 private:
  bool m_made = false;
  std::string m_locale;
  std::unique_ptr<icu::Collator> m_collator;
};

NameCollation& Collation() {
  static NameCollation s_collation;
  return s_collation;
}

template <class Key>
void StablePass(std::vector<BoxContent*>& _list, Key _key, bool _descending) {
  // A stable sort leaves a list already in order as it is; a box opens in the order it is kept
  // in, so the check spares the sort's buffer and its n log n compares.
  if (_descending) {
    if (std::is_sorted(_list.begin(), _list.end(),
                       [&](const BoxContent* _a, const BoxContent* _b) { return _key(_b) < _key(_a); }))
      return;
  } else if (std::is_sorted(_list.begin(), _list.end(),
                            [&](const BoxContent* _a, const BoxContent* _b) { return _key(_a) < _key(_b); })) {
    return;
  }
  if (_descending) {
    std::stable_sort(_list.begin(), _list.end(), [&](const BoxContent* _a, const BoxContent* _b) { return _key(_b) < _key(_a); });
  } else {
    std::stable_sort(_list.begin(), _list.end(), [&](const BoxContent* _a, const BoxContent* _b) { return _key(_a) < _key(_b); });
  }
}

uint32_t UserAnimaIdOf(const BoxContent* _c) { return _c->BoxData ? _c->BoxData->userAnimaID : 0; }
uint32_t AnimaIdOf(const BoxContent* _c) { return _c->BoxData ? _c->BoxData->animaID : 0; }
uint32_t FavoriteOf(const BoxContent* _c) { return _c->BoxData ? _c->BoxData->favorite : 0; }
uint32_t LevelOf(const BoxContent* _c) { return _c->BoxData ? _c->BoxData->level : 0; }
uint32_t RareOf(const BoxContent* _c) { return _c->AnimaData ? _c->AnimaData->rare : 0; }

// The two passes every order but the first begins with.
void AnimaIdPasses(std::vector<BoxContent*>& _list) {
  StablePass(_list, UserAnimaIdOf, false);
  StablePass(_list, AnimaIdOf, false);
}

}  // namespace

void BoxContentSorter::SortByUserAnimaId(std::vector<BoxContent*>& _boxContentsList) {
  StablePass(_boxContentsList, UserAnimaIdOf, false);
}

void BoxContentSorter::SortByAnimaId(std::vector<BoxContent*>& _boxContentsList) { AnimaIdPasses(_boxContentsList); }

void BoxContentSorter::SortByName(std::vector<BoxContent*>& _boxContentsList) {
  AnimaIdPasses(_boxContentsList);
  // A box holds many anima of few species: one collation key per species row, compared as bytes.
  NameCollation& collation = Collation();
  std::unordered_map<const GDSAnimaDataInfo*, std::string> keys;
  struct Keyed {
    BoxContent* content;
    const std::string* key;
  };
  static const std::string s_noName;
  std::vector<Keyed> keyed;
  keyed.reserve(_boxContentsList.size());
  for (BoxContent* c : _boxContentsList) {
    const std::string* key = &s_noName;
    if (c->AnimaData) {
      auto it = keys.find(c->AnimaData);
      if (it == keys.end()) it = keys.emplace(c->AnimaData, collation.SortKey(c->AnimaData->name)).first;
      key = &it->second;
    }
    keyed.push_back({c, key});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& _a, const Keyed& _b) { return *_a.key < *_b.key; });
  for (size_t i = 0; i < keyed.size(); ++i) _boxContentsList[i] = keyed[i].content;
}

void BoxContentSorter::SortByFavorite(std::vector<BoxContent*>& _boxContentsList) {
  AnimaIdPasses(_boxContentsList);
  StablePass(_boxContentsList, FavoriteOf, true);
}

void BoxContentSorter::SortByLevel(std::vector<BoxContent*>& _boxContentsList) {
  AnimaIdPasses(_boxContentsList);
  StablePass(_boxContentsList, LevelOf, true);
}

void BoxContentSorter::SortByRare(std::vector<BoxContent*>& _boxContentsList) {
  AnimaIdPasses(_boxContentsList);
  StablePass(_boxContentsList, RareOf, true);
}

void BoxContentSorter::SortByType(std::vector<BoxContent*>& _boxContentsList, SortType _type) {
  switch (_type) {
    case SortType::kUserAnimaId:
      SortByUserAnimaId(_boxContentsList);
      break;
    case SortType::kAnimaId:
      SortByAnimaId(_boxContentsList);
      break;
    case SortType::kName:
      SortByName(_boxContentsList);
      break;
    case SortType::kFavorite:
      SortByFavorite(_boxContentsList);
      break;
    case SortType::kLevel:
      SortByLevel(_boxContentsList);
      break;
    case SortType::kRare:
      SortByRare(_boxContentsList);
      break;
  }
}

const char* BoxContentSorter::SortTypeName(SortType _type) noexcept {
  switch (_type) {
    case SortType::kUserAnimaId:
      return "kUserAnimaId";
    case SortType::kAnimaId:
      return "kAnimaId";
    case SortType::kName:
      return "kName";
    case SortType::kFavorite:
      return "kFavorite";
    case SortType::kLevel:
      return "kLevel";
    case SortType::kRare:
      return "kRare";
  }
  return "";
}

int BoxContentSorter::CompareName(const std::string& _a, const std::string& _b) {
  NameCollation& collation = Collation();
  icu::Collator* collator = collation.Get();
  if (!collator) return _a.compare(_b);
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult r = collator->compare(icu::UnicodeString::fromUTF8(_a), icu::UnicodeString::fromUTF8(_b), status);
  if (U_FAILURE(status)) return _a.compare(_b);
  return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

// ---- labels

void BoxAnimaName::Start() { m_animaName = gameObject().GetComponent<engine::Text>(); }

void BoxAnimaName::Update(float /*_deltaTime*/) {
  const BaseAnima* anima = GameUtility::SearchDisplayAnimaInfo();
  engine::Text* text = m_animaName.Get();
  if (!anima || !text || !anima->m_RefGDSAnimaData) return;
  if (text->text() != anima->m_RefGDSAnimaData->name) text->SetText(anima->m_RefGDSAnimaData->name);
}

std::string BoxAnimaLevel::LevelText(uint32_t _level) { return "Lv " + std::to_string(_level); }

void BoxAnimaLevel::Start() { m_animaLevel = gameObject().GetComponent<engine::Text>(); }

void BoxAnimaLevel::Update(float /*_deltaTime*/) {
  const BaseAnima* anima = GameUtility::SearchDisplayAnimaInfo();
  engine::Text* text = m_animaLevel.Get();
  if (!text) return;
  const uint32_t level = anima ? anima->m_level : 0;
  if (level == m_level) return;
  m_level = level;
  text->SetText(level == 0 ? std::string() : LevelText(level));
}

void BoxAnimaRare::Start() { m_animaRare = gameObject().GetComponent<engine::Image>(); }

void BoxAnimaRare::Update(float /*_deltaTime*/) {
  const BaseAnima* anima = GameUtility::SearchDisplayAnimaInfo();
  engine::Image* image = m_animaRare.Get();
  if (!anima || !image) return;
  const uint32_t rare = anima->GetRare();
  if (rare == m_rare) return;
  m_rare = rare;
  engine::SpritePtr sprite = BoxMenuResources::FindIcon(fmt::format("rarity_{:02d}", rare));
  image->SetSprite(sprite);
  // An image without a sprite would draw a plain rectangle in its colour; none is wanted.
  image->m_color.a = sprite ? 1.0f : 0.0f;
}

}  // namespace game
