/*
 * Works out how long a sound lasts from its container's headers, then plays it as nothing but a
 * running clock. DecodeClip passes the bytes to the length readers, which report failure as a
 * negative number with a reason, and wraps a good length in a clip. Play and PlayOneShot start
 * such clips as voices at position zero and log each start. Advance moves the voices and the
 * backend's clock by the same step and is where a sound runs out, so IsPlaying does not change
 * merely because real time passes.
 */
#include "platform/headless/headless_audio.h"

#include <algorithm>

namespace platform::headless {
namespace {

// Little-endian: the loop starts at the highest byte, so 44 AC 00 00 (hex) gives 44100. Nothing
// here checks the range, so callers must first make sure that four bytes lie at _at.
uint32_t ReadU32(std::string_view _b, size_t _at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(_b[_at + static_cast<size_t>(i)]);
  return v;
}

uint16_t ReadU16(std::string_view _b, size_t _at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(_b[_at]) | (static_cast<unsigned char>(_b[_at + 1]) << 8));
}

// Lets a reader set the reason and return its failure value in one statement; _error may be null.
double Fail(std::string* _error, const char* _why) {
  if (_error) *_error = _why;
  return -1.0;
}

}  // namespace

// Walks the chunks after the 12-byte header until the sample data. For 44100 Hz, stereo, 16 bits,
// blockAlign is 4 and byteRate 176400, so 352800 data bytes last 2 seconds.
double WavLength(std::string_view _bytes, std::string* _error) {
  if (_bytes.size() < 12 || _bytes.substr(0, 4) != "RIFF" || _bytes.substr(8, 4) != "WAVE") {
    return Fail(_error, "not a RIFF WAVE file");
  }
  // Stays zero until a format chunk is read, which is how the data branch notices that it came
  // first.
  uint32_t byteRate = 0;
  uint16_t blockAlign = 0;
  size_t at = 12;
  while (at + 8 <= _bytes.size()) {
    const std::string_view id = _bytes.substr(at, 4);
    const uint32_t size = ReadU32(_bytes, at + 4);
    const size_t body = at + 8;
    if (id == "fmt ") {
      if (size < 16 || body + 16 > _bytes.size()) return Fail(_error, "the format chunk is cut short");
      const uint16_t format = ReadU16(_bytes, body);
      const uint16_t channels = ReadU16(_bytes, body + 2);
      const uint32_t rate = ReadU32(_bytes, body + 4);
      const uint16_t bits = ReadU16(_bytes, body + 14);
      if (format != 1) return Fail(_error, "only PCM WAV files are played");
      if (channels == 0 || rate == 0 || (bits != 8 && bits != 16))
        return Fail(_error, "unsupported channels, rate or sample size");
      // Computed from channels and sample size; the file's own byte rate and block alignment
      // fields are not read.
      blockAlign = static_cast<uint16_t>(channels * (bits / 8));
      byteRate = rate * blockAlign;
    } else if (id == "data") {
      if (byteRate == 0) return Fail(_error, "the sample data comes before its format");
      // A data chunk longer than the file is cut short: the samples that are there count.
      const size_t available = std::min<size_t>(size, _bytes.size() - body);
      // The integer division drops an incomplete last frame: 10 bytes with a blockAlign of 4 count
      // as 8.
      return static_cast<double>(available / blockAlign) * blockAlign / byteRate;
    }
    at = body + size + (size & 1u);  // chunks are padded to an even size
  }
  return Fail(_error, "no sample data");
}

double OggVorbisLength(std::string_view _bytes, std::string* _error) {
  // Pages: "OggS", version, flags, granule position (64 bits), serial, sequence, checksum,
  // segment count, segment sizes, body. The first page's body is Vorbis's identification header;
  // the last page's granule position is the stream's length in samples.
  constexpr size_t PAGE_HEADER = 27;
  uint32_t serial = 0;
  uint32_t rate = 0;
  uint64_t samples = 0;
  bool sawEnd = false;
  size_t at = 0;
  while (at < _bytes.size()) {
    // The length is tested first because the reads after it need a whole fixed header; at is below
    // the size here, so the subtraction cannot wrap.
    if (_bytes.size() - at < PAGE_HEADER || _bytes.substr(at, 4) != "OggS" || _bytes[at + 4] != 0) {
      return Fail(_error, at == 0 ? "not an Ogg file" : "an Ogg page is damaged or cut short");
    }
    const size_t segments = static_cast<unsigned char>(_bytes[at + 26]);
    if (_bytes.size() - at < PAGE_HEADER + segments) return Fail(_error, "an Ogg page is damaged or cut short");
    // The body's size is the sum of the one-byte segment sizes, so it must be added up before the
    // next page can be found.
    size_t bodySize = 0;
    for (size_t i = 0; i < segments; ++i) bodySize += static_cast<unsigned char>(_bytes[at + PAGE_HEADER + i]);
    const size_t body = at + PAGE_HEADER + segments;
    if (_bytes.size() - body < bodySize) return Fail(_error, "an Ogg page is damaged or cut short");
    const uint64_t granule =
        static_cast<uint64_t>(ReadU32(_bytes, at + 6)) | (static_cast<uint64_t>(ReadU32(_bytes, at + 10)) << 32);
    const uint32_t pageSerial = ReadU32(_bytes, at + 14);
    if (at == 0) {
      const std::string_view id = _bytes.substr(body, bodySize);
      // The identification header holds the channel count at byte 11 and the sample rate at bytes
      // 12 to 15.
      if (id.size() < 30 || id.substr(0, 7) != std::string_view("\x01vorbis", 7))
        return Fail(_error, "the Ogg stream is no Vorbis");
      serial = pageSerial;
      rate = ReadU32(id, 12);
      if (id[11] == 0 || rate == 0) return Fail(_error, "unsupported channels or rate");
    } else if (pageSerial == serial && granule != UINT64_MAX) {
      samples = granule;
    }
    // Bit 4 marks the stream's last page. Without it the file was cut at a page boundary, which
    // the size checks above cannot notice.
    if (pageSerial == serial && (static_cast<unsigned char>(_bytes[at + 5]) & 4u) != 0) sawEnd = true;
    at = body + bodySize;
  }
  if (!sawEnd) return Fail(_error, "the Ogg stream is cut short");
  // For example, a last position of 96000 at 48000 Hz is 2 seconds.
  return static_cast<double>(samples) / rate;
}

double SoundFileLength(std::string_view _bytes, std::string* _error) {
  return _bytes.starts_with("OggS") ? OggVorbisLength(_bytes, _error) : WavLength(_bytes, _error);
}

std::shared_ptr<engine::AudioClip> HeadlessAudio::DecodeClip(const std::string& _path, std::string_view _bytes,
                                                             std::string* _error) {
  const double length = SoundFileLength(_bytes, _error);
  // Only a negative length is a failure; a file with zero samples still becomes a clip.
  if (length < 0.0) return nullptr;
  return std::make_shared<engine::AudioClip>(_path, length);
}

engine::AudioOutputId HeadlessAudio::CreateOutput() {
  // Incremented before use, so ids start at 1, and destroying an output does not free its id for
  // the next one.
  m_outputs[++m_lastOutput] = Output{};
  return m_lastOutput;
}

void HeadlessAudio::DestroyOutput(engine::AudioOutputId _output) { m_outputs.erase(_output); }

void HeadlessAudio::Record(engine::AudioOutputId _output, const engine::AudioClipPtr& _clip, bool _oneShot) {
  // Reads the clip's path unchecked, so callers must rule out null first. The volume is the one at
  // this moment; a later SetVolume leaves the record alone.
  m_played.push_back({.path = _clip->path(), .output = _output, .oneShot = _oneShot, .volume = volume(_output), .time = m_time});
}

void HeadlessAudio::Play(engine::AudioOutputId _output, const engine::AudioClipPtr& _clip) {
  auto it = m_outputs.find(_output);
  if (it == m_outputs.end() || !_clip) return;
  // Replaces whatever the output was playing and starts from zero; its one-shots sound on.
  it->second.own = Voice{.clip = _clip, .position = 0.0};
  // A clip without samples ends as it starts.
  it->second.playing = _clip->length() > 0.0;
  Record(_output, _clip, false);
}

void HeadlessAudio::PlayOneShot(engine::AudioOutputId _output, const engine::AudioClipPtr& _clip) {
  auto it = m_outputs.find(_output);
  if (it == m_outputs.end() || !_clip) return;
  // An empty clip gets no voice but is still recorded as started.
  if (_clip->length() > 0.0) it->second.oneShots.push_back(Voice{.clip = _clip, .position = 0.0});
  Record(_output, _clip, true);
}

void HeadlessAudio::Stop(engine::AudioOutputId _output) {
  // Clears only the output's own sound; one-shots run to their end.
  if (auto it = m_outputs.find(_output); it != m_outputs.end()) it->second.playing = false;
}

void HeadlessAudio::SetVolume(engine::AudioOutputId _output, float _volume) {
  if (auto it = m_outputs.find(_output); it != m_outputs.end()) it->second.volume = std::clamp(_volume, 0.0f, 1.0f);
}

bool HeadlessAudio::IsPlaying(engine::AudioOutputId _output) const {
  auto it = m_outputs.find(_output);
  return it != m_outputs.end() && it->second.playing;
}

// Positions move before they are compared, so a 1 second clip advanced in steps of 0.25 stops
// during the fourth call. The clip can be read unchecked because playing is set only by Play,
// after its null check.
void HeadlessAudio::Advance(float _deltaTime) {
  m_time += _deltaTime;
  for (auto& [id, output] : m_outputs) {
    if (output.playing) {
      output.own.position += _deltaTime;
      if (output.own.position >= output.own.clip->length()) output.playing = false;
    }
    for (Voice& v : output.oneShots) v.position += _deltaTime;
    std::erase_if(output.oneShots, [](const Voice& _v) { return _v.position >= _v.clip->length(); });
  }
}

float HeadlessAudio::volume(engine::AudioOutputId _output) const {
  auto it = m_outputs.find(_output);
  return it == m_outputs.end() ? 0.0f : it->second.volume;
}

size_t HeadlessAudio::oneShotCount(engine::AudioOutputId _output) const {
  auto it = m_outputs.find(_output);
  return it == m_outputs.end() ? 0 : it->second.oneShots.size();
}

}  // namespace platform::headless
