/*
 * Turns a mono float wave into an in-memory Ogg Vorbis file. Samples enter the encoder in chunks,
 * come out as blocks, then packets, and the Ogg stream gathers those into pages that are appended
 * to the result. The three header packets must go in before any audio.
 */
#include "sound/vorbis.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstddef>

namespace soundgen {
namespace {

// The page only points into the stream's own buffers, which later stream calls may reuse, so its
// bytes are copied at once.
void Append(std::string& _out, const ogg_page& _page) {
  _out.append(reinterpret_cast<const char*>(_page.header), static_cast<size_t>(_page.header_len));
  _out.append(reinterpret_cast<const char*>(_page.body), static_cast<size_t>(_page.body_len));
}

}  // namespace

std::string EncodeOggVorbis(const Wave& _wave, float _quality, uint32_t _serial) {
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, 1, _wave.sampleRate, _quality) != 0) {
    // Only `info` is set up by now, so it alone needs clearing.
    vorbis_info_clear(&info);
    return {};
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, static_cast<int>(_serial));

  std::string out;
  ogg_page page;
  {
    ogg_packet identification;
    ogg_packet comments;
    ogg_packet codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &identification, &comments, &codebooks);
    ogg_stream_packetin(&stream, &identification);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &codebooks);
    // The headers end a page of their own, so that the audio starts on a fresh one.
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);
  }

  constexpr size_t STEP = 4096;
  size_t done = 0;
  bool ended = false;
  while (!ended) {
    // `done` never passes the size, so the subtraction cannot wrap: 10000 samples give 4096, 4096,
    // 1808, then 0.
    const size_t count = std::min(STEP, _wave.samples.size() - done);
    if (count == 0) {
      vorbis_analysis_wrote(&dsp, 0);  // the end of the wave
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
      std::copy_n(_wave.samples.begin() + static_cast<std::ptrdiff_t>(done), count, buffer[0]);
      vorbis_analysis_wrote(&dsp, static_cast<int>(count));
      done += count;
    }
    // Blocks do not match chunks: one chunk may complete none or several.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          Append(out, page);
          if (ogg_page_eos(&page) != 0) ended = true;
        }
      }
    }
    if (count == 0 && !ended) {
      while (ogg_stream_flush(&stream, &page) != 0) {
        Append(out, page);
        if (ogg_page_eos(&page) != 0) ended = true;
      }
      // Ends the loop even if no page carried the end mark; otherwise the zero count would repeat
      // forever.
      ended = true;
    }
  }

  // Teardown reverses the setup, since the block depends on `dsp` and `dsp` on `info`.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace soundgen
