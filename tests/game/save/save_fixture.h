// A save folder with the store set up on the shipped key, and helpers to look at its files.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/files.h"
#include "game/core/game_context.h"
#include "game/save/save_store.h"
#include "support/test_world.h"

class SaveFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(game::SaveStore::Setup(NAPPET_BUILD_DATA_DIR, save.path(), &error)) << error;
    cipher.key = *game::StringCryptioner::StrToByte(game::SaveStore::CryptionKey());
    cipher.iv = *game::StringCryptioner::StrToByte(game::SaveStore::CryptionIV());
  }
  void TearDown() override { engine::GetFileFaults() = {}; }

  // The JSON text inside an encrypted file.
  std::string Decrypt(const std::string& _relative) const {
    auto plain = cipher.Decryption(save.Read(_relative));
    return plain.value_or("<undecryptable>");
  }
  std::string Encrypt(const std::string& _json) const { return cipher.Encryption(_json).value_or(""); }

  // The store and the records of these tests live here, not in a world.
  game::ScopedGameContext context;
  testing_support::TempDir save;
  game::StringCryptioner cipher;
};
