/*
 * Provides a notifier that shows nothing and logs why on the first attempt; its other calls keep
 * the base class's defaults, so InFront stays true.
 */
#include "engine/notices.h"

#include "engine/log.h"

namespace engine {
namespace {

class QuietNotices final : public Notices {
 public:
  explicit QuietNotices(std::string _why) : m_why(std::move(_why)) {}
  bool ShowNotice(const std::string& /*_title*/, const std::string& /*_body*/) override {
    // The flag belongs to the object, so a second instance logs again.
    if (!m_told) Log::Info("[Notices] no notice shown: {}", m_why);
    m_told = true;
    return false;
  }

 private:
  std::string m_why;
  bool m_told = false;
};

}  // namespace

std::unique_ptr<Notices> MakeQuietNotices(std::string _why) { return std::make_unique<QuietNotices>(std::move(_why)); }

}  // namespace engine
