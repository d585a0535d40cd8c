#pragma once
// Declarations for a header that specializes FieldCodec<T> for its own value
// type, without the JSON library and the whole codec (FieldCodec.h): the
// specialization declares Read there and defines it in a source.
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace engine {

using Json = nlohmann::json;
class RefMap;
struct LoadContext;

template <typename T, typename Enable = void>
struct FieldCodec;

}  // namespace engine
