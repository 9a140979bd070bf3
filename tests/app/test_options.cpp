// The options of the executable and the desktop folders it falls back on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/options.h"

namespace {

// Sets (or, with nothing, unsets) an environment variable for the scope.
class ScopedEnv {
 public:
  // The old value is copied into a std::string before the change, because setenv and unsetenv may
  // invalidate the pointer getenv returned. Nothing and an empty string are different inputs: the
  // first removes the variable, the second sets it to "".
  ScopedEnv(const char* _name, std::optional<std::string> _value) : m_name(_name) {
    if (const char* old = std::getenv(_name)) m_old = old;
    if (_value)
      setenv(_name, _value->c_str(), 1);
    else
      unsetenv(_name);
  }
  // Puts back the state from before the scope: a variable that did not exist is removed again, not
  // left empty.
  ~ScopedEnv() {
    if (m_old)
      setenv(m_name, m_old->c_str(), 1);
    else
      unsetenv(m_name);
  }

 private:
  // Only the pointer is kept, so the name must outlive the scope; the string literals used here
  // do.
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST(Options, DesktopFoldersFollowTheXdgVariables) {
  struct Case {
    std::optional<std::string> home, dataHome, stateHome;
    std::string save, log;
  };
  // The third row sets both XDG variables to "" and expects the same folders as the second, where
  // they are unset.
  const std::vector<Case> cases = {
      {"/h", "/d", "/s", "/d/nappet", "/s/nappet/nappet.log"},
      {"/h", std::nullopt, std::nullopt, "/h/.local/share/nappet", "/h/.local/state/nappet/nappet.log"},
      {"/h", "", "", "/h/.local/share/nappet", "/h/.local/state/nappet/nappet.log"},
      // Without a home the log stays beside the saves (a file name relative to them).
      {std::nullopt, std::nullopt, std::nullopt, ".nappet", "nappet.log"},
  };
  for (const Case& c : cases) {
    // The three guards end with each pass of the loop, so no row sees the variables of the row
    // before.
    ScopedEnv home("HOME", c.home), data("XDG_DATA_HOME", c.dataHome), state("XDG_STATE_HOME", c.stateHome);
    EXPECT_EQ(app::DefaultSaveDir(), c.save);
    EXPECT_EQ(app::DefaultLogFile(), c.log);
  }
}

TEST(Options, ExportAndImportTakeAFileAndExcludeEachOther) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    std::string exportFile, importFile, error;
  };
  const std::vector<Case> cases = {
      {{"--export", "a.zip"}, true, "a.zip", "", ""},
      {{"--import", "b.zip", "--save-dir", "/x"}, true, "", "b.zip", ""},
      {{"--export"}, false, "", "", "--export needs a file"},
      {{"--import"}, false, "", "", "--import needs a file"},
      {{"--export", "a.zip", "--import", "b.zip"}, false, "", "", "cannot be used together"},
  };
  for (const Case& c : cases) {
    app::Options o;
    std::string error;
    // The message reads args[0], so a row needs at least one argument.
    EXPECT_EQ(app::ParseOptions(c.args, o, &error), c.ok) << c.args[0];
    if (c.ok) {
      EXPECT_EQ(o.exportFile, c.exportFile);
      EXPECT_EQ(o.importFile, c.importFile);
    } else {
      // The expected text is only a part of the message, so the wording around it may change.
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

TEST(Options, HelpNamesEveryOption) {
  const std::string help = app::HelpText();
  for (const char* option : {"--headless", "--data-dir", "--save-dir", "--script", "--frames", "--clock", "--seed", "--state",
                             "--export", "--import", "--help", "--version"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

}  // namespace
