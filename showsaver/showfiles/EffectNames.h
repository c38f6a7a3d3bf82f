// The names of the twenty transition effects, by effect number - 1: the
// captions of the settings dialog's check boxes and the names the authoring
// tool accepts.
#pragma once

namespace show {

constexpr int kEffectCount = 20;
extern const char* const EffectNames[kEffectCount];

}  // namespace show
