// The processor's name from the text of /proc/cpuinfo, whichever processor the kernel runs on. Pure, so that any
// machine can check it against the texts other processors' kernels write.
#pragma once

#include <string>

namespace tavro {

// x86 kernels write the name as "model name". LoongArch kernels write "Model Name" (its vendor and its product,
// "Loongson-3A6000"), and "CPU Family" ("Loongson-64bit") where the name could not be read; their older kernels wrote
// "model name" too. arm64 kernels write no name at all, only the numbers of the implementer and of the part: those
// are named as lscpu names them ("Phytium FTC663"), and numbers that are not known are shown as the kernel wrote
// them ("ARMv8 (implementer 0x6d, part 0xd49)"), never as an empty name. With several processors, the first one's
// entry counts (the kernel writes it first). "" when the text names no processor at all.
std::string ProcessorNameFromCpuinfo(const std::string& text);

}  // namespace tavro
