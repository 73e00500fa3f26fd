// The entry module. Boot mounts the client into #root once the frame is in place; until then the
// page shows the canvas and nothing else.
export {};
