#include "engine/VoiceFinishLanes.h"

// The last stages' kernels that drive the voice with the hard shape (engine/VoiceFinishKernels.h).
template struct kv::finish::KernelsOfShape<(int) kv::DriveShape::hard>;
