#include "engine/VoiceFinishLanes.h"

// The last stages' kernels that drive the voice with the fold shape (engine/VoiceFinishKernels.h).
template struct kv::finish::KernelsOfShape<(int) kv::DriveShape::fold>;
