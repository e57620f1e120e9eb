#include "engine/VoiceFinishLanes.h"

// The last stages' kernels that drive the voice with the soft shape (engine/VoiceFinishKernels.h).
template struct kv::finish::KernelsOfShape<(int) kv::DriveShape::soft>;
