// core library anchor
