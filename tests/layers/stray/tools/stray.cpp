// A command nobody gave a room.
