; The cursor of the map screens, once per frame: presses the game makes by itself at some
; positions, walks along the paths, free scrolling of the overview with B held, the colour
; toggle on Select, entries into the scene and paid screens on A or Start, and the exits of the
; scene screens back to the overview. The walking itself and the figure's pictures are the walk
; step and the drawer that this routine hands the frame to.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0F

.body $4316, $432C
.also $438C, $47C9

; Position 0: once location 0 is done the cursor moves on to 0x14 by itself.
.entry func_0f_4316
    ld a, [sA690]
    and a
    jp nz, func_0f_438c.walking
    ld a, [sA848]
    bit 7, a
    jp z, func_0f_438c.walking
    ld a, $14
    ld [sA840], a
    jp func_0f_438c.paths
.assert $432D

.org $438C
; The cursor handler of sub-modes 0-8: gated walks, the buttons, free scroll and screen exits.
.entry func_0f_438c
    ei
    ; Positions where the figure walks on (or is gated) by itself; a row may move the cursor,
    ; and the rows after it see the new position.
    ld a, [sA840]
    cp $14
    call z, func_0f_42ac
    ld a, [sA840]
    cp $35
    call z, func_0f_42b8
    ld a, [sA840]
    cp $32
    call z, func_0f_42e7
    ld a, [sA840]
    cp $6A
    call z, func_0f_42fe
    ld a, [sA840]
    cp $17
    call z, func_0f_42a0
    ld a, [sA840]
    cp $4B
    call z, func_0f_42a6
    ld a, [sA840]
    cp $2C
    call z, func_0f_42a6
    ld a, [sA840]
    cp $4A
    call z, func_0f_42ac
    ld a, [sA840]
    cp $2F
    call z, func_0f_42ac
    ld a, [sA840]
    cp $31
    call z, func_0f_42a6
    ld a, [sA840]
    cp $38
    call z, func_0f_42a6
    ld a, [sA840]
    cp $2E
    call z, func_0f_42ac
    ld a, [sA840]
    cp $6B
    call z, func_0f_42ac
    ld a, [sA840]
    cp $47
    call z, func_0f_42ac
    ld a, [sA840]
    cp $65
    call z, func_0f_42a0
    ld a, [sA840]
    cp $45
    call z, func_0f_42a0
    ld a, [sA840]
    cp $27
    call z, func_0f_42a0
    ld a, [sA840]
    cp $67
    call z, func_0f_42b2
    ld a, [sA840]
    cp $5B
    call z, func_0f_42b2
    ld a, [sA840]
    cp $5A
    call z, func_0f_42ac
    ld a, [sA840]
    cp $68
    call z, func_0f_429a
    ld a, [sA840]
    cp $25
    call z, func_0f_429a
    ld a, [sA840]
    cp $6C
    call z, func_0f_429a
    ld a, [sA840]
    cp $43
    call z, func_0f_429a
    ld a, [sA840]
    cp $79
    call z, func_0f_429a
    ld a, [sA840]
    cp $69
    call z, func_0f_42a6
    ld a, [sA840]
    cp $73
    call z, func_0f_42a0
    ld a, [sA840]
    cp $72
    call z, func_0f_429a
    ld a, [sA840]
    cp $3F
    call z, func_0f_429a
    ld a, [sA840]
    cp $74
    call z, func_0f_42a0
    ld a, [sA840]
    cp $75
    call z, func_0f_429a
    ld a, [sA840]
    cp $11
    call z, func_0f_42b2
    ld a, [sA840]
    cp $02
    call z, func_0f_42b2
    ld a, [sA840]
    cp $0C
    call z, func_0f_42b2
    ld a, [sA840]
    cp $0B
    call z, func_0f_42b2
    ld a, [sA840]
    cp $09
    call z, func_0f_42b2
    ld a, [sA840]
    cp $06
    call z, func_0f_42b2
    ld a, [sA840]
    cp $64
    call z, func_0f_429a
.assert $44BD
    ld a, [sA840]
    cp $1E
    call nc, func_0f_432d   ; scene positions: sent back while their location is closed
.assert $44C5
    ld a, [sA840]
    and a
.assert $44C9
    jp z, func_0f_4316
.walking:
.assert $44CC
    ld a, [sA690]
    and a
    jp nz, func_0f_47ec
.paths:
.assert $44D3
    call $61D7          ; 0: a held direction is barred here
.assert $44D6
    and a
    jp z, .entry_keys
    ; The fixed walk from 0x0C or 0x1E, on A or Start alone. Jumps here are absolute so that
    ; the view's re-show lands at 0x451F.
    ld a, [sA840]
    cp $0C
    jr z, .fixed_walk
    ld a, [sA840]
    cp $1E
    jp nz, .overview_keys
.fixed_walk:
    ld a, [hFF81]
    and $F6
    jp nz, .overview_keys
    ld a, [hFF81]
    and $09
    jp z, .overview_keys
    ld a, $01
    ld [sA789], a       ; the overview's figure sequence starts
    ld a, $19
    ld [sA468], a
    ld bc, $5BF6
    jp .walk_start
.overview_keys:
    ld a, [sA68B]
    and a
    jp nz, .colour_toggle
    ld a, [hFF80]
    bit 1, a
    jp nz, .free_scroll
    ld a, [sA7A0]
    and a
    jp z, .colour_toggle
    ; B released after free scrolling: the overview again at the cursor.
.assert $451F
    call $6EA4
.assert $4522
    call $6D4C
.assert $4525
    call $7156
.assert $4528
    call $78AD
.colour_toggle:
.assert $452B
    xor a
.assert $452C
    call $6B6A          ; Select alone: the other colour variant, the screen loaded again
.assert $452F
    ld a, [hFF81]
    and $F0
    jp z, .entry_keys
    ; The path in the pressed direction from the position's record at 38:563A (right, left,
    ; up, down); with several directions pressed, Left before Up before Down before Right.
    ld a, [sA840]
    ld l, a
    ld h, $00
    add hl, hl
    add hl, hl
    add hl, hl
    ld de, $563A
    add hl, de
    ld a, [hFF81]
    and $F0
    srl a
    srl a
    srl a
    srl a
    bit 1, a
    jr nz, .left
    bit 2, a
    jr nz, .up
    bit 3, a
    jr nz, .down
    jr .read_path
.left:
    ld de, $0002
    add hl, de
    jr .read_path
.up:
    ld de, $0004
    add hl, de
    jr .read_path
.down:
    ld de, $0006
    add hl, de
.read_path:
    ld a, $38
.assert $4571
    call func_3e7b
    ei
    ld c, a
    inc hl
    ld a, $38
.assert $4579
    call func_3e7b
.assert $457C
    ei
    ld b, a
    cp $FF
    jr nz, .walk_start
    ld a, c
    cp $FF
    jp z, .entry_keys   ; no path that way
; A walk starts on the path at BC (bank 0x18); its first step runs in this frame.
.walk_start:
.assert $4588
    ld hl, sA692
    ld [hl], c
    inc hl
    ld [hl], b
    ld a, $18
.assert $4590
    call func_3e8f
.assert $4593
    ei
    ld [sA844], a
    ld a, $FF
    ld [sA690], a
    ld a, $09
    ld [sA694], a
    ld a, [sA844]
    and $F0
    cp $10
    jr nz, .walk
    ld a, $05
    ld [sA694], a
.walk:
    jp func_0f_47ec

; Start pressed for the player at 0x15 and 0x0D; after the fixed walk 0x0D enters at once.
.entry_keys:
.assert $45B2
    ld a, [sA840]
    cp $15
    call z, func_0f_42b2
    ld a, [sA840]
    cp $0D
    jr nz, .enter_keys
    call func_0f_42b2
    ld a, [sA789]
    and a
    jr nz, .entries
.enter_keys:
    ld a, [hFF81]
    and $09
    jp z, .exits
    ld a, [sA68B]
    and a
    jr z, .entries
    cp $08
.assert $45DA
    jp nz, .exits
.entries:
    ld a, [sA840]
    cp $02
    jp z, entry_scene_2
    cp $19
    jp z, entry_scene_2
    cp $09
    jp z, entry_scene_1
    cp $1C
    jp z, entry_scene_1
    cp $06
    jp z, entry_scene_3
    cp $1B
    jp z, entry_scene_3
    cp $12
    jp z, entry_scene_4
    cp $11
    jr nz, .more_entries
    ld a, [sA68B]
    and a               ; 0x11 enters from the overview only
.assert $460B
    jp z, entry_scene_7
    jp .exits
.more_entries:
    ld a, [sA840]
    cp $0D
    jp z, entry_scene_5
    cp $67
    jp z, entry_scene_5_from_67
    cp $0B
    jp z, entry_scene_6
    cp $1D
    jp z, entry_scene_6
    cp $15
    jp z, entry_scene_8
    cp $71
    jp z, paid_screen_9
    cp $70
    jp z, paid_screen_a
    cp $6F
    jp z, paid_screen_b
    cp $6E
    jp z, paid_screen_c
    jp .exits

; B held on the overview: the view follows the held directions, the figure is replaced by the
; scrolling picture.
.free_scroll:
    ld a, $FF
    ld [sA7A0], a
    ld a, [hFF80]
    bit 4, a
    call nz, func_0f_4a37
    ld a, [hFF80]
    bit 5, a
    call nz, func_0f_4a63
    ld a, [hFF80]
    bit 6, a
    call nz, func_0f_4a8a
    ld a, [hFF80]
    bit 7, a
    call nz, func_0f_4ab1
    jp func_0f_49f4

; The exits of the scene screens: the figure walks off, the overview is set up at the
; position outside. Game state 0x14 comes back to the overview through six of them, past
; their walk-out.
.exits:
.assert $466C
    ld a, [sA68B]
    and a
    jp z, func_0f_47d9
    ld a, [sA840]
    cp $23
    jp z, .exit_23
    cp $28
    jp z, .exit_28
    cp $2D
    jp z, .exit_2d
    cp $30
    jp z, .exit_30
    cp $32
    jp z, .exit_32
    cp $40
    jp z, .exit_40
    cp $46
    jp z, .exit_46
    cp $4A
    jp z, .exit_4a
    cp $50
    jp z, .exit_50
    cp $5C
    jp z, .exit_5c
    cp $74
    jp z, .exit_74
    jp func_0f_47d9
.exit_23:
.assert $46B0
    ld a, [hFF81]
    cp $80
    jp nz, func_0f_47d9
    ld a, $08
.assert $46BA
    call $62F7          ; walk out, fade out
.overview_at_19:
.assert $46BD
    ld a, $19
    call func_0f_47ca
    ld a, $08
    ld [sA844], a
    jp overview_tail
.exit_28:
.assert $46CA
    ld a, [hFF81]
    cp $80
    jp nz, func_0f_47d9
    ld a, $08
.assert $46D4
    call $62F7          ; walk out, fade out
.overview_at_1c:
.assert $46D7
    ld a, $1C
    call func_0f_47ca
    ld a, $08
    ld [sA844], a
    jp overview_tail
.exit_2d:
.assert $46E4
    ld a, $08
.assert $46E6
    call $62F7          ; walk out, fade out
    ld a, $79
    call func_0f_47ca
    ld a, $08
    ld [sA844], a
    jp overview_tail
.exit_30:
.assert $46F6
    ld a, $04
.assert $46F8
    call $62F7          ; walk out, fade out
    ld a, $7A
    call func_0f_47ca
    ld a, $08
    ld [sA844], a
    jp overview_tail
.exit_32:
.assert $4708
    ld a, [hFF81]
    cp $20
    jp nz, func_0f_47d9
    ld a, $22
    ld [sA844], a
    ld a, $FF
    ld [sA690], a       ; the figure counts as walking while it walks out
    ld a, $02
.assert $471C
    call $62F7
    ld a, $00           ; two-byte load: the way in from game state 0x14 lands at 0x4724
    ld [sA690], a
.overview_at_1b:
.assert $4724
    ld a, $1B
    call func_0f_47ca
    ld a, $22
    ld [sA844], a
    jp overview_tail
.exit_40:
.assert $4731
    ld a, $02
.assert $4733
    call $62F7          ; walk out, fade out
.overview_at_1a:
.assert $4736
    ld a, $1A
    call func_0f_47ca
    ld a, $02
    ld [sA844], a
    jp overview_tail
.exit_46:
.assert $4743
    ld a, [hFF81]
    cp $40
    jp nz, func_0f_47d9
    ld a, $04
.assert $474D
    call $62F7          ; walk out, fade out
.overview_at_1e:
.assert $4750
    ld a, $1E
    call func_0f_47ca
    ld a, $04
    ld [sA844], a
    jp overview_tail
.exit_4a:
.assert $475D
    ld a, $04
.assert $475F
    call $62F7          ; walk out, fade out
    ld a, $65
    call func_0f_47ca
    ld a, $04
    ld [sA844], a
    jp overview_tail
.exit_50:
.assert $476F
    ld a, [hFF81]
    cp $20
    jp nz, func_0f_47d9
    ld a, $02
.assert $4779
    call $62F7          ; walk out, fade out
.overview_at_1d:
.assert $477C
    ld a, $1D
    call func_0f_47ca
    ld a, $02
    ld [sA844], a
    jp overview_tail
.exit_5c:
.assert $4789
    ld a, [hFF81]
    and $90             ; Right or Down among the new presses
    jp z, func_0f_47d9
    ld a, $01
.assert $4793
    call $62F7          ; walk out, fade out
    ld a, $64
    call func_0f_47ca
    ld a, $01
    ld [sA844], a
    jp overview_tail
.exit_74:
.assert $47A3
    ld a, [hFF81]
    cp $20
    jp nz, func_0f_47d9
    ld a, $02
.assert $47AD
    call $62F7          ; walk out, fade out
    ld a, $17
    call func_0f_47ca
    ld a, $02
    ld [sA844], a
    jp overview_tail

; The overview set up again, game state 0x0C, faded in.
overview_tail:
.assert $47BD
    call $7156
    ld a, $0C
    ld [hFF9B], a
.assert $47C5
    call $6A9A
.assert $47C8
    ei
    ret
.assert $47CA
.endbody
