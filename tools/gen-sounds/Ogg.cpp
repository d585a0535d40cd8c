/*
 * Turns a mono float buffer into a complete Ogg Vorbis stream held in a string. Samples pass from
 * the Vorbis analysis state to blocks, from blocks to packets and from packets to Ogg pages, whose
 * bytes AppendPage adds to the output. The three header packets must enter the stream before any
 * audio, and the encoder objects live for one call only.
 */
#include "Ogg.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace gensounds {

namespace {

void AppendPage(std::string& out, const ogg_page& page) {
  out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
  out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
}

}  // namespace

std::string EncodeOgg(const Buffer& samples, int rate, float quality, std::uint32_t serial) {
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, 1, rate, quality) != 0) {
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
  ogg_stream_init(&stream, static_cast<int>(serial));

  std::string out;
  ogg_packet id, commentPacket, codebooks;
  vorbis_analysis_headerout(&dsp, &comment, &id, &commentPacket, &codebooks);
  ogg_stream_packetin(&stream, &id);
  ogg_stream_packetin(&stream, &commentPacket);
  ogg_stream_packetin(&stream, &codebooks);
  // Flushing after the headers forces them out, so the first audio packet starts on a new page.
  ogg_page page;
  while (ogg_stream_flush(&stream, &page)) AppendPage(out, page);

  // Feed the samples in chunks, then an empty write for the end of stream.
  constexpr std::size_t kChunk = 4096;
  bool done = false;
  for (std::size_t at = 0; !done;) {
    // 10000 samples give chunks of 4096, 4096, 1808 and 0; at never passes the size, so the
    // subtraction can't wrap.
    const std::size_t n = std::min(kChunk, samples.size() - at);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      std::copy(samples.begin() + static_cast<std::ptrdiff_t>(at),
                samples.begin() + static_cast<std::ptrdiff_t>(at + n), buffer[0]);
    }
    vorbis_analysis_wrote(&dsp, static_cast<int>(n));
    at += n;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) {
          AppendPage(out, page);
          if (ogg_page_eos(&page)) done = true;
        }
      }
    }
    // Ends the loop after the empty write even if no end-of-stream page came out; the flush below
    // collects what remains.
    if (n == 0) done = true;
  }
  while (ogg_stream_flush(&stream, &page)) AppendPage(out, page);

  // info is cleared last because dsp keeps a pointer to it.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace gensounds
