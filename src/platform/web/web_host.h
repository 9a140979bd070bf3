// The browser's side of the WebAssembly build, with no browser type in sight of its callers:
// the frame callback that runs the game, the save folder kept in the browser's IndexedDB, the
// ICU data archive, and what the page's automation reads when a script ends.
//
// The page (web/) mounts the save folder before the program starts and has read it back from
// IndexedDB by then; every completed change of a file there is written through to IndexedDB
// (PersistFileChanges), so a reload or a closed tab keeps every completed save.
#pragma once

#include <functional>
#include <string>

namespace platform::web {

// The folders of the page's file system: the data package and the save folder.
inline constexpr const char* DATA_DIR = "/data";
inline constexpr const char* SAVE_DIR = "/save";
// Where the data package holds ICU's data archive.
inline constexpr const char* ICU_DATA_DIR = "/data/icu";

// Points ICU at its data archive in the data package.
void UseIcuData(const std::string& _folder);

// From now on every completed write, rename or removal of a file is written through to
// IndexedDB once the change is whole.
void PersistFileChanges();

// Runs `_frame` on each of the browser's frame callbacks until it returns false, then `_end`
// once. Does not return: the page goes on calling.
[[noreturn]] void RunFrames(std::function<bool()> _frame, std::function<void()> _end);

// Tells the page how a script run ended (window.nappetScript = {done, status, message}).
void ReportScriptEnd(int _status, const std::string& _message);

}  // namespace platform::web
