#pragma once
// What a component header needs to declare its field table:
//   static void Describe(engine::FieldTable<Bomb>& t);
// The table itself (and with it the JSON library) is included by the source
// that defines Describe and registers the component (ComponentRegistry.h).
namespace engine {

template <typename C>
class FieldTable;

}  // namespace engine

// Pastes a unique name together for registrations at file scope.
#define TW_REGISTRY_CAT2(a, b) a##b
#define TW_REGISTRY_CAT(a, b) TW_REGISTRY_CAT2(a, b)
