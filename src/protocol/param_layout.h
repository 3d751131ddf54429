#pragma once
// The layout of the tunable parameter array `params`: its size, its slices and scalars, shared by
// the settings that hold it and the built-in values that fill it.

inline constexpr int PARAM_COUNT = 375;

// Slices and scalars of `params`.
inline constexpr int EVAL_WEIGHT_IDLE = 0;       // 92 weights, side that has just moved
inline constexpr int EVAL_WEIGHT_TO_MOVE = 92;   // 92 weights, side to move
inline constexpr int ORDER_WEIGHT_OWN = 184;     // 92 move-ordering weights, mover
inline constexpr int ORDER_WEIGHT_OPP = 276;     // 92 move-ordering weights, other side
inline constexpr int TEMPO_OFFSET = 368;
inline constexpr int SHAPE_WEIGHT = 369;
inline constexpr int THREE_COST = 370;
inline constexpr int FOUR_COST = 371;
inline constexpr int RELOAD_SWITCH = 373;
inline constexpr int REDUCTION_WEIGHT = 374;

// The file loader adds one threat unit to these two side-to-move weights (four plus three).
inline constexpr int THREAT_UNIT_ENTRIES[2] = {156, 157};
inline constexpr double THREAT_UNIT = 65536.0;
