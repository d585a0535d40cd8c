// Decoding of clip files to float frames. SDL reads WAV and libvorbisfile
// reads OGG Vorbis; neither needs an audio device, so clips load the same way
// in silent and headless runs as with a device.
#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/audio/AudioClip.h"

namespace engine {

namespace {

// Averages interleaved frames of `channels` channels into mono.
std::vector<float> MixDown(const std::vector<float>& in, int channels) {
  std::vector<float> out(in.size() / static_cast<std::size_t>(channels));
  for (std::size_t f = 0; f < out.size(); ++f) {
    float sum = 0;
    for (int c = 0; c < channels; ++c)
      sum += in[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
    // Dividing by the channel count keeps the result within the input's range: 0.6 in one of six
    // channels and silence in the rest gives 0.1.
    out[f] = sum / static_cast<float>(channels);
  }
  return out;
}

std::optional<AudioClip> DecodeWav(const std::string& path, std::string* error) {
  SDL_AudioSpec wavFormat;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  // The argument 1 makes SDL close the file itself, on failure too, so only the sample buffer is
  // left for this function to free.
  if (!SDL_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1, &wavFormat, &buffer, &length)) {
    *error = SDL_GetError();
    return std::nullopt;
  }
  // Mono and stereo keep their layout; a six-channel file becomes mono, mixed by SDL within the
  // conversion below.
  const int outChannels = wavFormat.channels <= 2 ? wavFormat.channels : 1;
  SDL_AudioCVT cvt;
  // The result is 0 when the data is already in the wanted format and negative when SDL can't
  // convert it. The rate is the same on both sides, so nothing is resampled here.
  const int built = SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq,
                                      AUDIO_F32SYS, static_cast<Uint8>(outChannels), wavFormat.freq);
  if (built < 0) {
    *error = SDL_GetError();
    SDL_FreeWAV(buffer);
    return std::nullopt;
  }
  // SDL converts in place, so the buffer needs room for the largest stage, which len_mult gives.
  // 1000 bytes of 16-bit mono, for example, end as 2000 bytes of float.
  std::vector<Uint8> bytes(static_cast<std::size_t>(length) *
                           static_cast<std::size_t>(built ? cvt.len_mult : 1));
  if (length) std::memcpy(bytes.data(), buffer, length);
  SDL_FreeWAV(buffer);
  std::size_t outBytes = length;
  if (built) {
    cvt.buf = bytes.data();
    cvt.len = static_cast<int>(length);
    if (SDL_ConvertAudio(&cvt) < 0) {
      *error = SDL_GetError();
      return std::nullopt;
    }
    // The converted size comes from SDL, since the buffer may be larger than the final data.
    outBytes = static_cast<std::size_t>(cvt.len_cvt);
  }
  std::vector<float> samples(outBytes / sizeof(float));
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return AudioClip(std::move(samples), outChannels, wavFormat.freq);
}

std::optional<AudioClip> DecodeOgg(const std::string& path, std::string* error) {
  OggVorbis_File vf;
  // A failed open leaves nothing to clear. After a successful one each way out must call ov_clear,
  // which also closes the file.
  if (ov_fopen(path.c_str(), &vf) != 0) {
    *error = "not a readable Ogg Vorbis stream";
    return std::nullopt;
  }
  const vorbis_info* info = ov_info(&vf, -1);
  const int channels = info ? info->channels : 0;
  const long rate = info ? info->rate : 0;
  if (channels <= 0 || rate <= 0) {
    ov_clear(&vf);
    *error = "stream without channels or rate";
    return std::nullopt;
  }
  std::vector<float> samples;
  for (;;) {
    float** pcm = nullptr;
    int section = 0;
    // 4096 is only an upper limit, and a call may return fewer frames. The samples sit in the
    // decoder's own buffers, one array per channel, so they are interleaved into our vector before
    // the next read.
    const long frames = ov_read_float(&vf, &pcm, 4096, &section);
    if (frames == 0) break;
    if (frames == OV_HOLE) continue;  // a gap in the data; keep what follows
    // An Ogg file can chain several streams, each with its own header. A new channel count partway
    // would break the interleaving of what is already collected, so it fails the load.
    const vorbis_info* now = ov_info(&vf, section);
    if (frames < 0 || !now || now->channels != channels) {
      ov_clear(&vf);
      *error = frames < 0 ? "corrupt Vorbis data" : "channel count changes inside the stream";
      return std::nullopt;
    }
    for (long f = 0; f < frames; ++f)
      for (int c = 0; c < channels; ++c) samples.push_back(pcm[c][f]);
  }
  ov_clear(&vf);
  if (channels > 2) return AudioClip(MixDown(samples, channels), 1, static_cast<int>(rate));
  return AudioClip(std::move(samples), channels, static_cast<int>(rate));
}

}  // namespace

std::optional<AudioClip> AudioClip::DecodeFile(const std::string& fullPath, std::string* error) {
  std::string ignored;
  // The decoders write to the error string without checking it, so a null one is replaced here.
  if (!error) error = &ignored;
  char magic[4] = {};
  std::FILE* f = std::fopen(fullPath.c_str(), "rb");
  if (!f) {
    *error = "cannot open file";
    return std::nullopt;
  }
  const std::size_t got = std::fread(magic, 1, sizeof magic, f);
  std::fclose(f);
  // The first four bytes choose the decoder, whatever the file's extension. A file shorter than
  // that matches neither.
  if (got == 4 && std::memcmp(magic, "RIFF", 4) == 0) return DecodeWav(fullPath, error);
  if (got == 4 && std::memcmp(magic, "OggS", 4) == 0) return DecodeOgg(fullPath, error);
  *error = "neither a WAV (RIFF) nor an OGG file";
  return std::nullopt;
}

}  // namespace engine
