// Simulated logger library.
namespace loggersim { int placeholder() { return 0; } }
